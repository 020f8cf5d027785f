/*
 * Shows short-lived toasts and a full-screen disconnect panel on a layer that survives scene
 * changes. CreateAnnouncementLayer builds the node tree from an AnnouncementStyle and hands the
 * pieces to UI_Announcement, whose Awake connects the button, the disconnect notice and the
 * session's toast link. From then on ShowToast reaches DisplayAnnouncement through that link, and
 * each toast made from the template removes itself when its time is up.
 */
#include "game/core/ui_announcement.h"

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/platform/app_services.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"

namespace kx {

namespace {

DisconnectNotice* g_notice = nullptr;

/// Removes its toast once the style's lifetime has passed (game time).
class ToastLifetime : public Component {
 public:
  float seconds = 3;

 protected:
  // The wait is taken from seconds at this moment, so a later change has no effect. The toast
  // template sets it right after adding the component.
  void Start() override { routines().Start("Expire", &ToastLifetime::Expire, this, seconds); }

 private:
  Routine Expire(float wait) {
    co_await WaitSeconds(wait);
    Destroy(gameObject());
  }
};

Color ToColor(const std::array<float, 4>& c) { return Color{c[0], c[1], c[2], c[3]}; }

}  // namespace

DisconnectNotice* DisconnectNotice::Current() { return g_notice; }
// Stores a plain pointer without taking ownership. UI_Announcement looks it up once, in Awake, so
// a notice set after that gets no subscription from an existing layer.
void DisconnectNotice::SetCurrent(DisconnectNotice* notice) { g_notice = notice; }

void RegisterAnnouncementTypes(AssetDatabase& db) {
  db.Register<AnnouncementStyle>("AnnouncementStyle", [](AssetReader& r, AnnouncementStyle& s) {
    r.Field("lifetimeSeconds", s.lifetimeSeconds);
    // Zero or a negative lifetime is reported as a failed field, since a toast needs some time on
    // screen before ToastLifetime destroys it.
    if (s.lifetimeSeconds <= 0) r.Fail("lifetimeSeconds", "must be above 0");
    r.Field("fontSize", s.fontSize);
    r.Field("toastSize", s.toastSize);
    r.Field("toastBackground", s.toastBackground);
    r.Field("spacing", s.spacing);
    r.Field("topMargin", s.topMargin);
    r.Field("disconnectMessage", s.disconnectMessage);
    r.Field("tryAgainText", s.tryAgainText);
  });
}

void UI_Announcement::Awake() {
  if (GameObject* panel = disconnectedPanel.Get()) panel->SetActive(false);
  if (ui::Button* button = tryAgainBtn.Get()) button->onClick.AddListener(this, [this] { OnClickTryAgainBtn(); });
  if (DisconnectNotice* notice = DisconnectNotice::Current()) {
    // The callback holds a handle instead of this because OnDestroy does not unsubscribe. If the
    // notice fires after the component is gone, Get returns null and nothing happens.
    Handle<UI_Announcement> self(this);
    notice->Subscribe([self] {
      if (UI_Announcement* a = self.Get()) a->OnDisconnected();
    });
  }
  SessionLinks::Get().toasts = this;
}

void UI_Announcement::OnDestroy() {
  // Clears the link only if it still points here, so a layer that registered later keeps receiving
  // toasts.
  if (SessionLinks::Get().toasts == this) SessionLinks::Get().toasts = nullptr;
}

void UI_Announcement::DisplayAnnouncement(const std::string& message, float color_r, float color_g, float color_b, float color_a) {
  GameObject* toast = ui::Instantiate(announcementTemplate, announcementParent.Get());
  if (!toast) {
    LogWarning("KX: No toast template or parent for: " + message);
    return;
  }
  // The true argument includes inactive nodes in the search, which matters because the toast is
  // activated only after its text and colour are set.
  if (auto* text = toast->GetComponentInChildren<ui::Text>(true)) {
    text->color = Color{color_r, color_g, color_b, color_a};
    text->text = message;
  }
  toast->SetActive(true);
}

void UI_Announcement::OnDisconnected() {
  if (GameObject* panel = disconnectedPanel.Get()) panel->SetActive(true);
}

// Closes the app; nothing here tries to reconnect.
void UI_Announcement::OnClickTryAgainBtn() {
  if (GameObject* panel = disconnectedPanel.Get()) panel->SetActive(false);
  AppServices::Current().Quit();
}

UI_Announcement* CreateAnnouncementLayer(Engine& engine, const AnnouncementStyle& style) {
  // One layer serves the whole run. A second call returns the existing one and ignores its style
  // argument.
  if (UI_Announcement* running = UI_Announcement::instance()) return running;
  Engine::AwakeBatch batch(engine);  // wire every field before the component wakes
  ui::Canvas* canvas = ui::CreateCanvas(engine, "Announcements", {1920, 1080}, 1000);
  GameObject* root = canvas->gameObject();
  engine.DontDestroyOnLoad(root);

  ui::RectTransform* column = ui::CreateNode(root, "AnnouncementParent");
  // Anchored across the full width of the top edge, with the pivot at the top so the column grows
  // downwards as toasts stack up. A topMargin of 40 gives a y of -40, which is 40 units below the
  // edge.
  column->anchorMin = {0, 1};
  column->anchorMax = {1, 1};
  column->pivot = {0.5f, 1};
  column->anchoredPosition = {0, -style.topMargin};
  column->sizeDelta = {0, 0};
  auto* stack = column->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
  stack->spacing = style.spacing;
  stack->fitContent = true;

  // A copy, because the template's function runs for toasts made long after this call, when the
  // caller's style may no longer exist.
  const AnnouncementStyle look = style;
  ui::Template toast{"Announcement", [look](GameObject& node) {
                       auto* rt = node.GetComponent<ui::RectTransform>();
                       rt->sizeDelta = {look.toastSize[0], look.toastSize[1]};
                       auto* backdrop = node.AddComponent<ui::Image>();
                       backdrop->color = ToColor(look.toastBackground);
                       backdrop->raycastTarget = false;  // toasts never block touches
                       auto* text = ui::AddNode<ui::Text>(&node, "Message");
                       text->rectTransform()->Stretch();
                       text->fontSize = look.fontSize;
                       node.AddComponent<ToastLifetime>()->seconds = look.lifetimeSeconds;
                     }};

  // Built active here; UI_Announcement hides it in Awake and shows it again on a disconnect.
  ui::RectTransform* panel = ui::CreateNode(root, "DisconnectedPanel");
  panel->Stretch();
  panel->gameObject()->AddComponent<ui::Image>()->color = Color{0, 0, 0, 0.8f};  // blocks the game behind
  auto* message = ui::AddNode<ui::Text>(panel->gameObject(), "Message");
  message->rectTransform()->Place({0.5f, 0.5f}, {0, 80}, {1400, 120});
  message->text = style.disconnectMessage;
  message->fontSize = style.fontSize;
  ui::RectTransform* buttonNode = ui::CreateNode(panel->gameObject(), "TryAgainButton");
  // The message is 120 high around y 80, so it ends at 20; the button is 110 high around -80, so
  // it starts at -25. That leaves 45 units between them.
  buttonNode->Place({0.5f, 0.5f}, {0, -80}, {420, 110});
  buttonNode->gameObject()->AddComponent<ui::Image>()->color = Color{0.2f, 0.2f, 0.24f, 1};
  auto* button = buttonNode->gameObject()->AddComponent<ui::Button>();
  auto* label = ui::AddNode<ui::Text>(buttonNode->gameObject(), "Label");
  label->rectTransform()->Stretch();
  label->text = style.tryAgainText;
  label->fontSize = style.fontSize;

  // Awake reads disconnectedPanel and tryAgainBtn, so the assignments below must finish while the
  // batch still holds it back. The batch ends when this function returns.
  auto* announcement = root->AddComponent<UI_Announcement>();
  announcement->announcementParent = column->gameObject();
  announcement->announcementTemplate = std::move(toast);
  announcement->disconnectedPanel = panel->gameObject();
  announcement->tryAgainBtn = button;
  return announcement;
}

}  // namespace kx
