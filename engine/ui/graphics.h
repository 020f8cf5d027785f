#pragma once
// Things an interface node shows: images (a sprite or a plain colour, optionally filled part
// way), raw images (a texture with a moving texture rectangle) and texts.
#include <optional>
#include <string>

#include "engine/render/canvas.h"
#include "engine/render/color.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/ui/rect_transform.h"

namespace kx::ui {

/// What a graphic draws with.
struct DrawContext {
  kx::Canvas* target = nullptr;
  float scale = 1;                            ///< screen pixels per canvas unit
  std::optional<RectInt> clip;                ///< screen pixels that may be drawn (scroll views)
  const Material* defaultMaterial = nullptr;  ///< for graphics without a material
  Color dim = Color::White();                 ///< multiplies the colour (greyed controls)
};

/// Base of everything drawn. The node's RectTransform gives the place.
class Graphic : public Component {
 public:
  Color color = Color::White();
  /// Takes part in hit testing (a panel that blocks touches behind it keeps this on).
  bool raycastTarget = true;
  /// Drawn with this material (for example the palette-swap interface shader); null = the
  /// default interface program.
  MaterialPtr material;

  RectTransform* rectTransform() const;
  /// Draws into the frame; the default draws nothing.
  virtual void Draw(DrawContext& ctx);

 protected:
  /// Screen quad of the node's rect (mirrored when scaled by -1), with colour and clip.
  Quad BaseQuad(const DrawContext& ctx) const;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical };

class Image : public Graphic {
 public:
  SpritePtr sprite;  ///< null draws the colour as a plain rectangle
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// Filled images show this share (0..1) from the left (horizontal) or bottom (vertical).
  float fillAmount = 1;
  /// Reversed fill: from the right or the top.
  bool fillFromEnd = false;
  /// Keeps the sprite's aspect inside the rect (centred).
  bool preserveAspect = false;

  /// Drawn turned about its pivot by the rotations of its node and the nodes above it
  /// (a spinner, a meter's arrow); touches still use the upright rect.
  void Draw(DrawContext& ctx) override;

 private:
  TexturePtr turned_;  // the turned picture of the last draw
};

class RawImage : public Graphic {
 public:
  TexturePtr texture;
  /// Texture rectangle in texture units (0..1 is the whole texture; outside it repeats).
  Rect uvRect{0, 0, 1, 1};

  void Draw(DrawContext& ctx) override;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// Plain text: nothing in it is markup, so names typed by players show exactly as typed.
class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  int fontSize = 32;  ///< canvas units
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;  ///< wraps at the rect's width

  void Draw(DrawContext& ctx) override;
  /// The text as drawn (an input field's password shows as asterisks).
  std::string DisplayedText() const { return displayOverride ? *displayOverride : text; }
  /// What DisplayedText shows instead, when set (input fields mask passwords with it).
  std::optional<std::string> displayOverride;

 private:
  std::string cachedText_;
  int cachedSize_ = 0, cachedWrap_ = 0;
  TexturePtr cached_;
};

}  // namespace kx::ui
