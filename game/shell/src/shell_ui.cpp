/*
 * Builds the shell's user interface pieces in code, from single labels up to whole windows. The
 * larger builders are stacked on the smaller ones: a button or input is a panel with a component
 * and label added, and a window is a dimming cover holding a panel. Pictures are looked up by
 * asset name through ShellArt, and missing ones are logged while plain colours stand in for
 * several of them.
 */
#include "game/shell/shell_ui.h"

#include <set>

#include "engine/core/log.h"
#include "engine/render/texture_cache.h"

namespace kx {

SpritePtr ShellArt::operator()(std::string_view name) const {
  const ImageAsset* image = db_.Get<ImageAsset>(name);
  std::string why = "no such image asset";
  TexturePtr t = image ? LoadSharedTexture(db_.root() / image->file_path, &why) : nullptr;
  if (!t) {
    // Static, so the set is shared by every ShellArt: a missing picture requested by many tiles is
    // logged once per name rather than once per request.
    static std::set<std::string, std::less<>> reported;
    if (reported.insert(std::string(name)).second) LogError("KX: shell art \"" + std::string(name) + "\": " + why);
    return nullptr;
  }
  return Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
}

void ShellShow(GameObject* o, bool on) {
  if (!o) return;
  o->SetActive(on);
  // Showing also moves the object to the last sibling place; hiding leaves the order alone. An
  // object without a parent is just switched.
  if (Transform* p = o->transform().parent(); on && p)
    o->transform().SetSiblingIndex(static_cast<int>(p->childCount()) - 1);
}

void ShellPlace(ui::RectTransform* rt, Vec2 at, Vec2 size, Vec2 anchor) {
  // Both anchors meet at one point, so the rectangle keeps a fixed size around its centre instead
  // of stretching with the parent.
  rt->anchorMin = rt->anchorMax = anchor;
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = at;
  rt->sizeDelta = size;
}

ui::Image* ShellPanel(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size, const char* picture) {
  auto* image = ui::AddNode<ui::Image>(parent, std::move(name));
  ShellPlace(image->rectTransform(), at, size);
  image->sprite = art(picture);
  // Without its picture the panel gets a dark, nearly opaque colour, so that it can still be seen.
  if (!image->sprite) image->color = {0.06f, 0.08f, 0.18f, 0.95f};
  return image;
}

ui::Text* ShellLabel(GameObject* parent, std::string name, std::string text, Vec2 at, Vec2 size, int fontSize,
                     ui::TextAnchor align) {
  auto* t = ui::AddNode<ui::Text>(parent, std::move(name));
  ShellPlace(t->rectTransform(), at, size);
  t->text = std::move(text);
  t->fontSize = fontSize;
  t->alignment = align;
  return t;
}

ui::Button* ShellButton(const ShellArt& art, GameObject* parent, std::string name, std::string label, Vec2 at,
                        Vec2 size, const char* picture) {
  ui::Image* face = ShellPanel(art, parent, std::move(name), at, size, picture);
  auto* b = face->gameObject()->AddComponent<ui::Button>();
  b->targetGraphic = face;
  // The child must keep the name "Label", because callers find it by that name to adjust the text.
  // The size given here is provisional, as Stretch then fits the label to the button.
  ui::Text* t = ShellLabel(face->gameObject(), "Label", std::move(label), {0, 0}, size, 40);
  t->rectTransform()->Stretch();
  return b;
}

ui::InputField* ShellInput(const ShellArt& art, GameObject* parent, std::string name, std::string placeholder, Vec2 at,
                           Vec2 size, ui::ContentType type) {
  ui::Image* face = ShellPanel(art, parent, std::move(name), at, size, shell_art::kInput);
  auto* f = face->gameObject()->AddComponent<ui::InputField>();
  f->targetGraphic = face;
  // Being centred and 40 narrower than the box, the text gets a margin of 20 on each side; the
  // placeholder uses the same rectangle so the two line up.
  ui::Text* text = ShellLabel(face->gameObject(), "Text", "", {0, 0}, {size.x - 40, size.y}, 38, ui::TextAnchor::MiddleLeft);
  text->color = {0.08f, 0.09f, 0.16f, 1};
  ui::Text* hint = ShellLabel(face->gameObject(), "Placeholder", std::move(placeholder), {0, 0}, {size.x - 40, size.y},
                              38, ui::TextAnchor::MiddleLeft);
  hint->color = {0.35f, 0.37f, 0.45f, 1};
  f->textComponent = text;
  f->placeholder = hint;
  f->contentType = type;
  f->SetTextWithoutNotify("");
  return f;
}

ui::Slider* ShellSlider(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size, float min, float max) {
  ui::Image* frame = ShellPanel(art, parent, std::move(name), at, size, shell_art::kBarFrame);
  auto* s = frame->gameObject()->AddComponent<ui::Slider>();
  s->targetGraphic = frame;
  auto* fill = ui::AddNode<ui::Image>(frame->gameObject(), "Fill");
  fill->rectTransform()->Stretch();
  fill->sprite = art(shell_art::kBarFill);
  if (!fill->sprite) fill->color = {0.95f, 0.75f, 0.15f, 1};
  // The fill covers the frame, so it must let touches through to the slider.
  fill->raycastTarget = false;
  s->fillRect = fill->rectTransform();
  s->SetRange(min, max);
  return s;
}

// Returns the inner panel, not the window's root. The root is the cover, which is the panel's
// parent; callers go up one level to show the window or attach a component to it. The window
// starts hidden.
GameObject* ShellWindow(const ShellArt& art, GameObject* layer, std::string name, std::string title, Vec2 size) {
  auto* cover = ui::AddNode<ui::Image>(layer, std::move(name));
  cover->rectTransform()->Stretch();
  cover->color = {0, 0, 0, 0.55f};
  GameObject* self = cover->gameObject();
  GameObject* panel = ShellPanel(art, self, "Panel", {0, 0}, size)->gameObject();
  ShellLabel(panel, "Title", std::move(title), {0, size.y / 2 - 70}, {size.x - 200, 90}, 56);
  ui::Button* close = ShellButton(art, panel, "Close", "", {size.x / 2 - 60, size.y / 2 - 60}, {80, 80}, shell_art::kClose);
  // The listener holds a handle rather than a pointer, and does nothing if the window is already
  // gone.
  close->onClick.AddPersistentListener([h = Handle<GameObject>(self)] {
    if (GameObject* g = h.Get()) g->SetActive(false);
  });
  self->SetActive(false);
  return panel;
}

ui::Text* ShellValueRow(const ShellArt& art, GameObject* parent, std::string name, std::string label, Vec2 at, Vec2 size) {
  ui::Image* row = ShellPanel(art, parent, std::move(name), at, size, shell_art::kRow);
  row->raycastTarget = false;
  // For a row 760 wide each half is 350, centred at -175 and 175. The texts therefore meet in the
  // middle and stay 30 away from the outer edges.
  const Vec2 half{size.x / 2 - 30, size.y};
  ShellLabel(row->gameObject(), "Label", std::move(label), {-size.x / 4 + 15, 0}, half, 36, ui::TextAnchor::MiddleLeft);
  return ShellLabel(row->gameObject(), "Value", "", {size.x / 4 - 15, 0}, half, 36, ui::TextAnchor::MiddleRight);
}

ui::Toggle* ShellToggle(const ShellArt& art, GameObject* parent, std::string name, Vec2 at, Vec2 size) {
  ui::Image* box = ShellPanel(art, parent, std::move(name), at, size, shell_art::kInput);
  auto* t = box->gameObject()->AddComponent<ui::Toggle>();
  t->targetGraphic = box;
  auto* check = ui::AddNode<ui::Image>(box->gameObject(), "Checkmark");
  check->rectTransform()->Stretch();
  check->sprite = art(shell_art::kCheck);
  check->raycastTarget = false;
  t->graphic = check;
  return t;
}

}  // namespace kx
