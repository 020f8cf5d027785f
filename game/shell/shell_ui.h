#pragma once
// Building blocks of the shell's screens: the generated interface art by asset name, and
// panels, labels, buttons, text inputs, sliders and toggles placed in canvas units of the
// 1920 x 1080 reference resolution.
#include <string>
#include <string_view>

#include "engine/assets/asset_database.h"
#include "engine/render/sprite.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"

namespace kx {

/// Reference resolution of every shell screen (canvas units).
inline constexpr float kShellWidth = 1920, kShellHeight = 1080;

/// Asset names of the shell's generated art (data/shell/art, scripts/gen_shell_images).
namespace shell_art {
inline constexpr const char* kBackground = "Shell Background";
inline constexpr const char* kPanel = "Shell Panel";
inline constexpr const char* kButton = "Shell Button";
inline constexpr const char* kAccentButton = "Shell Accent Button";
inline constexpr const char* kInput = "Shell Input";
inline constexpr const char* kBarFrame = "Shell Bar Frame";
inline constexpr const char* kBarFill = "Shell Bar Fill";
inline constexpr const char* kTitle = "Shell Title";
inline constexpr const char* kStar = "Shell Star";
inline constexpr const char* kCheck = "Shell Check";
inline constexpr const char* kRow = "Shell Row";      ///< one row of a window's list
inline constexpr const char* kTile = "Shell Tile";    ///< a picker tile
inline constexpr const char* kClose = "Shell Close";  ///< a window's close control
/// Every name above, for the content check.
inline constexpr const char* kAll[] = {kBackground, kPanel, kButton, kAccentButton, kInput, kBarFrame, kBarFill,
                                       kTitle,      kStar,  kCheck,  kRow,          kTile,  kClose};
}  // namespace shell_art

/// Pictures of the shell by asset name. A missing picture is logged once and drawn as a plain
/// rectangle (the content check refuses such a data folder).
class ShellArt {
 public:
  explicit ShellArt(const AssetDatabase& db) : db_(db) {}
  SpritePtr operator()(std::string_view name) const;
  const AssetDatabase& db() const { return db_; }

 private:
  const AssetDatabase& db_;
};

/// Shows or hides `o` (when set); a shown window moves in front of its siblings.
void ShellShow(GameObject* o, bool on);

/// Places `rt` at `at` (relative to the anchor point `anchor` of its parent), `size` canvas units.
void ShellPlace(ui::RectTransform* rt, Vec2 at, Vec2 size, Vec2 anchor = {0.5f, 0.5f});

/// A panel picture that blocks touches behind it.
ui::Image* ShellPanel(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size,
                      const char* picture = shell_art::kPanel);
/// A text; `size` is its box.
ui::Text* ShellLabel(GameObject* parent, std::string name, std::string text, Vec2 at, Vec2 size, int fontSize = 40,
                     ui::TextAnchor align = ui::TextAnchor::MiddleCenter);
/// A button with a picture and a label child "Label".
ui::Button* ShellButton(const ShellArt& art, GameObject* parent, std::string name, std::string label, Vec2 at,
                        Vec2 size = {420, 96}, const char* picture = shell_art::kButton);
/// A one-line text input with children "Text" and "Placeholder".
ui::InputField* ShellInput(const ShellArt& art, GameObject* parent, std::string name, std::string placeholder, Vec2 at,
                           Vec2 size = {760, 84}, ui::ContentType type = ui::ContentType::Standard);
/// A slider with a frame and a fill child "Fill", range min..max.
ui::Slider* ShellSlider(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size, float min, float max);
/// A window of the main menu: a dimmed full-screen cover `name` (hidden) holding a panel
/// "Panel" of `size` with a title "Title" along its top and a close control "Close" at its
/// top-right corner that hides the cover. Returns the panel.
GameObject* ShellWindow(const ShellArt& art, GameObject* layer, std::string name, std::string title, Vec2 size);
/// A row of a window's list: the picture "Shell Row" with a left-aligned "Label" and a
/// right-aligned "Value" text; returns the value text.
ui::Text* ShellValueRow(const ShellArt& art, GameObject* parent, std::string name, std::string label, Vec2 at, Vec2 size);
/// A toggle with a checkmark child "Checkmark".
ui::Toggle* ShellToggle(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size = {72, 72});

}  // namespace kx
