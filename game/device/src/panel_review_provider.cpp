/*
 * Offers the store-review request and launch steps as an in-game panel with a rate button and a
 * later button. Both steps return a ReviewOperation: the request is finished before it is
 * returned, while a launch that opens the panel stays unfinished until the panel is destroyed.
 * Show relies on its caller, LaunchReviewFlow, having checked that the provider has an engine. The
 * look comes from ReviewPanelStyle, with flat colours where art is not available.
 */
#include "game/device/panel_review_provider.h"

#include <string_view>

#include "engine/assets/asset_reader.h"
#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"

namespace kx {

// Finishes the launch flow when the panel goes, however it goes (a button, a scene load).
class ReviewPanel : public Component {
 public:
  // Held by the panel itself, so the flow stays open as long as the panel does.
  std::shared_ptr<ReviewOperation> launch;

 protected:
  void OnDestroy() override {
    // Rate, Later and a scene change all end with NoError, so the result does not tell whether the
    // player rated.
    if (launch) launch->Finish(ReviewErrorCode::NoError);
  }
};

class PanelReviewManager : public ReviewManager {
 public:
  explicit PanelReviewManager(PanelReviewProvider& provider) : provider_(provider) {}

  std::shared_ptr<ReviewOperation> RequestReviewFlow() override {
    auto op = std::make_shared<ReviewOperation>();
    if (provider_.engine_) op->Finish(ReviewErrorCode::NoError, ReviewInfo{provider_.nextTicket_++});
    else op->Finish(ReviewErrorCode::ServiceUnavailable);
    return op;
  }
  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
    auto op = std::make_shared<ReviewOperation>();
    // One panel at a time: a launch while one is up, or with no engine, finishes at once and opens
    // nothing.
    if (!provider_.engine_ || provider_.Panel())
      op->Finish(ReviewErrorCode::NoError);  // the service shows nothing more; the flow ends
    else provider_.Show(op);
    return op;
  }

 private:
  PanelReviewProvider& provider_;
};

namespace {

// Null covers both an unset image and a failed load; only the failure is logged. Callers then use
// a flat colour.
SpritePtr Art(const AssetDatabase& db, const AssetRef<ImageAsset>& image) {
  if (!image.ptr) return nullptr;
  std::string error;
  TexturePtr t = LoadSharedTexture(db.root() / image.ptr->file_path, &error);
  if (!t) {
    LogError("KX: review panel art '" + image.name + "': " + error);
    return nullptr;
  }
  return Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
}

ui::Text* Label(GameObject* parent, std::string name, const std::string& text, int size, Vec2 at, Vec2 box) {
  auto* label = ui::AddNode<ui::Text>(parent, std::move(name));
  label->rectTransform()->Place({0.5f, 0.5f}, at, box);
  label->text = text;
  label->fontSize = size;
  return label;
}

}  // namespace

void RegisterReviewPanelStyleType(AssetDatabase& db) {
  db.Register<ReviewPanelStyle>("ReviewPanelStyle", [](AssetReader& r, ReviewPanelStyle& s) {
    r.Field("title", s.title);
    r.Field("message", s.message);
    r.Field("rateText", s.rateText);
    r.Field("laterText", s.laterText);
    r.Ref("panelImage", s.panelImage);
    r.Ref("buttonImage", s.buttonImage);
    r.Field("panelSize", s.panelSize);
    r.Field("buttonSize", s.buttonSize);
    r.Field("titleFontSize", s.titleFontSize);
    r.Field("fontSize", s.fontSize);
    // The negated test also refuses NaN, which v <= 0 would let through.
    for (float v : {s.panelSize[0], s.panelSize[1], s.buttonSize[0], s.buttonSize[1]})
      if (!(v > 0)) r.Fail("panelSize", "sizes must be above 0");
    if (s.titleFontSize <= 0 || s.fontSize <= 0) r.Fail("fontSize", "font sizes must be above 0");
  });
}

PanelReviewProvider::PanelReviewProvider(const AssetDatabase& db, const ReviewPanelStyle& style)
    : db_(db), style_(style) {}

std::shared_ptr<ReviewManager> PanelReviewProvider::CreateReviewManager() {
  return std::make_shared<PanelReviewManager>(*this);
}

void PanelReviewProvider::Show(std::shared_ptr<ReviewOperation> launch) {
  Engine& engine = *engine_;
  Engine::AwakeBatch batch(engine);
  ui::Canvas* canvas = ui::CreateCanvas(engine, "ReviewPrompt", {1920, 1080}, 900);
  GameObject* root = canvas->gameObject();
  // From here on, destroying root is what finishes the launch.
  root->AddComponent<ReviewPanel>()->launch = std::move(launch);
  panel_ = root;

  ui::RectTransform* shade = ui::CreateNode(root, "Shade");
  shade->Stretch();
  shade->gameObject()->AddComponent<ui::Image>()->color = Color{0, 0, 0, 0.6f};  // the game waits behind it
  ui::RectTransform* panel = ui::CreateNode(shade->gameObject(), "ReviewPanel");
  const Vec2 size{style_.panelSize[0], style_.panelSize[1]};
  panel->Place({0.5f, 0.5f}, {0, 0}, size);
  auto* background = panel->gameObject()->AddComponent<ui::Image>();
  background->sprite = Art(db_, style_.panelImage);
  if (!background->sprite) background->color = Color{0.06f, 0.08f, 0.17f, 0.95f};
  GameObject* p = panel->gameObject();
  // Places are offsets from the panel's centre, scaled by its size. In a panel 500 high the title
  // box is centred at 150 and 110 high, covering 95 to 205; the message box is centred at 20 and
  // 150 high, covering -55 to 95, so the two meet without overlap.
  Label(p, "Title", style_.title, style_.titleFontSize, {0, size.y * 0.3f}, {size.x * 0.9f, size.y * 0.22f});
  Label(p, "Message", style_.message, style_.fontSize, {0, size.y * 0.04f}, {size.x * 0.86f, size.y * 0.3f});

  const Vec2 buttonSize{style_.buttonSize[0], style_.buttonSize[1]};
  const SpritePtr buttonArt = Art(db_, style_.buttonImage);
  Handle<GameObject> self = root;
  const auto addButton = [&](std::string name, const std::string& text, float x, std::function<void()> action) {
    ui::RectTransform* node = ui::CreateNode(p, std::move(name));
    node->Place({0.5f, 0.5f}, {x, -size.y * 0.3f}, buttonSize);
    auto* image = node->gameObject()->AddComponent<ui::Image>();
    image->sprite = buttonArt;
    if (!buttonArt) image->color = Color{0.2f, 0.2f, 0.3f, 1};
    auto* button = node->gameObject()->AddComponent<ui::Button>();
    button->targetGraphic = image;
    // Captures copies and a handle, since the click comes after Show has returned. The action runs
    // first, then the panel goes and its launch finishes.
    button->onClick.AddListener(root, [self, action] {
      if (action) action();
      Destroy(self.Get());
    });
    auto* label = ui::AddNode<ui::Text>(node->gameObject(), "Label");
    label->rectTransform()->Stretch();
    label->text = text;
    label->fontSize = style_.fontSize;
  };
  const std::string url = style_.storeURL;
  addButton("RateButton", style_.rateText, -size.x * 0.22f, [url] {
    if (!AppServices::Current().OpenLink(url)) LogWarning("KX: the store page could not be opened");
  });
  // No action: the click just closes the panel.
  addButton("LaterButton", style_.laterText, size.x * 0.22f, nullptr);
}

}  // namespace kx
