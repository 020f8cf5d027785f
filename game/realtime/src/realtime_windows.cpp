/*
 * Checks the style asset that gives the clan and chat windows their pictures, colours and sizes,
 * then builds both windows from it as trees of UI nodes. Kit loads the pictures and makes the
 * shared pieces, and the row functions wrap a copy of a Kit in a template that can build list rows
 * later. Each window builder switches its root off, adds the window component, fills the
 * component's fields with the pieces and switches the root on again. The templates keep referring
 * to the style, so it must outlive them.
 */
#include "game/realtime/realtime_windows.h"

#include "engine/assets/asset_reader.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphics.h"
#include "engine/ui/layout.h"
#include "game/realtime/tools.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"

namespace kx::realtime {

void RegisterRealtimeWindowTypes(AssetDatabase& db) {
  db.Register<RealtimeWindowStyle>("RealtimeWindowStyle", [](AssetReader& r, RealtimeWindowStyle& s) {
    r.RefList("patternPictures", s.patternPictures);
    if (s.patternPictures.empty()) r.Fail("patternPictures", "needs at least one picture");
    for (const char* key : {"backgroundColors", "patternColors"}) {
      // The key picks the list, so both colour lists go through the same checks and a failure
      // names the right field.
      auto& list = std::string_view(key) == "backgroundColors" ? s.backgroundColors : s.patternColors;
      r.Field(key, list);
      if (list.empty()) r.Fail(key, "needs at least one colour");
      // The length is tested before the digits, so "#FF8800" is reported for its seven characters
      // whatever HexToColor makes of it.
      for (const std::string& c : list)
        if (c.size() != 6 || !Tools::HexToColor(c)) r.Fail(key, "every colour is six hex digits RRGGBB");
    }
    r.Ref("buttonPicture", s.buttonPicture);
    r.Ref("panelPicture", s.panelPicture);
    r.Ref("inputPicture", s.inputPicture);
    r.Ref("rowPicture", s.rowPicture);
    r.Field("fontSize", s.fontSize);
    r.Field("rowHeight", s.rowHeight);
    r.Field("backdrop", s.backdrop);
    r.Field("ink", s.ink);
    r.Field("nameCharacterLimit", s.nameCharacterLimit);
    r.Field("messageCharacterLimit", s.messageCharacterLimit);
    // Both ends of each range are allowed, so 8 and 200 pass while 7 and 201 are reported.
    if (s.fontSize < 8 || s.fontSize > 200) r.Fail("fontSize", "must be from 8 to 200");
    // The rows make their buttons and badges 10 less than the row height, so the lower bound of 24
    // still leaves them 14 tall.
    if (s.rowHeight < 24 || s.rowHeight > 400) r.Fail("rowHeight", "must be from 24 to 400");
    if (s.nameCharacterLimit < 3) r.Fail("nameCharacterLimit", "must be at least 3");
    if (s.messageCharacterLimit < 1) r.Fail("messageCharacterLimit", "must be at least 1");
  });
}

namespace {

// Handed to Place for each piece, so offsets count from the middle of the parent with y growing
// upwards: a title sits at 470, the bottom buttons at -390.
const Vec2 kCentre{0.5f, 0.5f};

// The windows' pieces, drawn in the style's pictures and sizes.
struct Kit {
  // A reference, not a copy: copying a Kit into a row template copies the sprite pointers but
  // still points at the caller's style.
  const RealtimeWindowStyle& style;
  // Each is null when the style names no picture or the picture can't be loaded; Box and RowFace
  // then fall back to a plain colour.
  SpritePtr button, panel, input, row;

  // Loads the four pictures once, so the pieces made by this Kit and its copies share the same
  // sprites.
  explicit Kit(const RealtimeWindowStyle& s)
      : style(s),
        button(Picture(s.buttonPicture)),
        panel(Picture(s.panelPicture)),
        input(Picture(s.inputPicture)),
        row(Picture(s.rowPicture)) {}

  // Returns null quietly when no picture is set or no asset database is current, and with a
  // warning when the file can't be read. Callers must accept null. It is static because
  // BuildClanWindow also loads the clan patterns with it.
  static SpritePtr Picture(const AssetRef<ImageAsset>& ref) {
    const AssetDatabase* db = AssetDatabase::Current();
    if (!ref || !db) return nullptr;
    std::string error;
    TexturePtr t = LoadSharedTexture(db->root() / ref->file_path, &error);
    if (!t) {
      LogWarning("KX: picture '" + ref->name() + "' could not be read: " + error);
      return nullptr;
    }
    // The sprite covers the whole texture, and at 100 pixels per unit a picture 200 pixels wide
    // counts as 2 units.
    return Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 100.f});
  }

  // Used for the text typed into input fields; Label itself sets no colour.
  Color Ink() const { return {style.ink[0], style.ink[1], style.ink[2], style.ink[3]}; }

  // Makes a placed image. With a sprite the tint is white, so the picture keeps its own colours;
  // without one the box is filled with the plain colour.
  ui::Image* Box(GameObject* parent, const char* name, Vec2 at, Vec2 size, const SpritePtr& sprite, Color plain) const {
    auto* i = ui::AddNode<ui::Image>(parent, name);
    i->rectTransform()->Place(kCentre, at, size);
    i->sprite = sprite;
    i->color = sprite ? Color::White() : plain;
    return i;
  }
  ui::Text* Label(GameObject* parent, const char* name, Vec2 at, Vec2 size, std::string text = {},
                  ui::TextAnchor align = ui::TextAnchor::MiddleCenter, float scale = 1) const {
    auto* t = ui::AddNode<ui::Text>(parent, name);
    t->rectTransform()->Place(kCentre, at, size);
    // The cast drops the fraction: a font size of 25 at scale 1.5 gives 37.5 and is stored as 37.
    t->fontSize = static_cast<int>(static_cast<float>(style.fontSize) * scale);
    t->alignment = align;
    // Labels stay on one line, since the rows and buttons have a fixed height with no room for a
    // second.
    t->wrap = false;
    t->text = std::move(text);
    return t;
  }
  // The face made by Box carries the button component and is also its target graphic. No listener
  // is attached here; that is left to the caller or the window component.
  ui::Button* Button(GameObject* parent, const char* name, Vec2 at, Vec2 size, std::string label) const {
    ui::Image* face = Box(parent, name, at, size, button, {0.16f, 0.25f, 0.6f, 1});
    auto* b = face->gameObject()->AddComponent<ui::Button>();
    b->targetGraphic = face;
    // Stretch comes after the placing done by Label, so the caption fills the face instead of
    // keeping its fixed size.
    Label(face->gameObject(), "Label", {0, 0}, size, std::move(label))->rectTransform()->Stretch();
    return b;
  }
  // Builds a face with two overlapping labels, one for the typed text and one for the hint. Both
  // are 40 narrower than the field and centred, which leaves 20 free on each side: a 700 wide
  // field has 660 for text.
  ui::InputField* Input(GameObject* parent, const char* name, Vec2 at, Vec2 size, std::string hint, int limit) const {
    ui::Image* face = Box(parent, name, at, size, input, {0.92f, 0.93f, 0.96f, 1});
    auto* f = face->gameObject()->AddComponent<ui::InputField>();
    f->targetGraphic = face;
    f->characterLimit = limit;
    ui::Text* text = Label(face->gameObject(), "Text", {0, 0}, {size.x - 40, size.y}, "", ui::TextAnchor::MiddleLeft);
    text->color = Ink();
    ui::Text* placeholder = Label(face->gameObject(), "Placeholder", {0, 0}, {size.x - 40, size.y}, std::move(hint),
                                  ui::TextAnchor::MiddleLeft);
    placeholder->color = {0.35f, 0.37f, 0.45f, 1};
    f->textComponent = text;
    f->placeholder = placeholder;
    // Comes last, once both labels are attached, and empties the field without raising its change
    // event.
    f->SetTextWithoutNotify("");
    return f;
  }
  /// A scrolling column; returns its content node (rows go there, top to bottom).
  GameObject* Column(GameObject* parent, const char* name, Vec2 at, Vec2 size) const {
    // The view is the fixed frame and the content node its child. BuildChatWindow relies on this
    // nesting when it steps from the returned content up to its parent.
    auto* view = ui::AddNode<ui::Image>(parent, name);
    view->rectTransform()->Place(kCentre, at, size);
    view->color = {1, 1, 1, 0.04f};
    auto* scroll = view->gameObject()->AddComponent<ui::ScrollRect>();
    auto* content = ui::CreateNode(view->gameObject(), "Content");
    // Anchored along the top edge with the pivot at the top, so the content is as wide as the view
    // and grows downwards as rows are added.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 0};
    auto* layout = content->gameObject()->AddComponent<ui::VerticalLayoutGroup>();
    layout->spacing = 8;
    layout->padding = {8, 8, 8, 8};
    // Rows take their width from the column, and fitContent below makes the content as tall as its
    // rows, which gives the scroll view its range.
    layout->controlChildCrossSize = true;
    layout->fitContent = true;
    scroll->content = content;
    return content->gameObject();
  }
  /// The root of a list row: `height` tall, a plain or pictured face.
  ui::Image* RowFace(GameObject& root, float height) const {
    // Only the height matters inside a Column, whose layout sets the width of its rows; the 100 is
    // just a starting width.
    root.GetComponent<ui::RectTransform>()->sizeDelta = {100, height};
    auto* face = root.AddComponent<ui::Image>();
    face->sprite = row;
    face->color = row ? Color::White() : Color{1, 1, 1, 0.1f};
    return face;
  }
  /// A full-window backdrop that takes the touches behind it; hidden.
  GameObject* Backdrop(GameObject& layer, const char* name) const {
    // The node is returned active; both window builders switch it off themselves before adding
    // their component.
    auto* back = ui::AddNode<ui::Image>(&layer, name);
    back->rectTransform()->Stretch();
    back->color = {style.backdrop[0], style.backdrop[1], style.backdrop[2], style.backdrop[3]};
    return back->gameObject();
  }
  // Keeps the order and length of the list, with white for text that can't be read, so an index
  // into the result matches the style's list.
  std::vector<Color> Colors(const std::vector<std::string>& hex) const {
    std::vector<Color> out;
    for (const std::string& h : hex) out.push_back(Tools::HexToColor(h).value_or(Color::White()));
    return out;
  }
};

// A badge: the background colour with the pattern picture over it.
std::pair<ui::Image*, ui::Image*> Badge(const Kit& kit, GameObject* parent, const char* name, Vec2 at, float size) {
  // Neither image gets a sprite here, only a starting colour; the window and row components
  // receive both pointers and can set the pattern and colours later. The pattern is 86% of the
  // badge, so a 200 badge holds a 172 pattern.
  ui::Image* back = kit.Box(parent, name, at, {size, size}, nullptr, Color::White());
  ui::Image* icon = kit.Box(back->gameObject(), "Pattern", {0, 0}, {size * 0.86f, size * 0.86f}, nullptr, Color::Black());
  // Touches on the pattern pass through to what lies beneath it, so the icon doesn't block the
  // badge or the row.
  icon->raycastTarget = false;
  return {back, icon};
}

// The whole row is one button, with its face as target graphic. Offsets count from the middle of
// the row: with a row height of 80 the badge is 70 square and spans -675 to -605, and the name
// follows from -580 to 60.
ui::Template ClanRow(const Kit& kit) {
  return {"Clan Row", [kit](GameObject& root) {
            const float h = static_cast<float>(kit.style.rowHeight);
            ui::Image* face = kit.RowFace(root, h);
            auto* row = root.AddComponent<UI_ClanItem>();
            auto* b = root.AddComponent<ui::Button>();
            b->targetGraphic = face;
            row->_button = b;
            auto [back, icon] = Badge(kit, &root, "Badge", {-640, 0}, h - 10);
            row->_background = back;
            row->_icon = icon;
            row->_nameText = kit.Label(&root, "Name", {-260, 0}, {640, h}, "", ui::TextAnchor::MiddleLeft);
            row->_trophiesText = kit.Label(&root, "Trophies", {260, 0}, {240, h});
            row->_rankText = kit.Label(&root, "Rank", {540, 0}, {200, h});
          }};
}

// Unlike a clan row, the row itself isn't a button; only Kick can be pressed. The offsets suit the
// 1500 wide members column, with Kick ending at 675.
ui::Template MemberRow(const Kit& kit) {
  return {"Member Row", [kit](GameObject& root) {
            const float h = static_cast<float>(kit.style.rowHeight);
            kit.RowFace(root, h);
            auto* row = root.AddComponent<UI_ClanMember>();
            row->_nameText = kit.Label(&root, "Name", {-380, 0}, {560, h}, "", ui::TextAnchor::MiddleLeft);
            row->_levelText = kit.Label(&root, "Level", {20, 0}, {160, h});
            row->_trophiesText = kit.Label(&root, "Trophies", {200, 0}, {200, h});
            row->_rankText = kit.Label(&root, "Rank", {400, 0}, {220, h});
            row->_kickButton = kit.Button(&root, "Kick", {600, 0}, {150, h - 10}, "Kick");
          }};
}

// Packed tighter than the other rows because its column is only 1300 wide: Reject ends at 540,
// inside the 650 on each side of the middle.
ui::Template RequestRow(const Kit& kit) {
  return {"Request Row", [kit](GameObject& root) {
            const float h = static_cast<float>(kit.style.rowHeight);
            kit.RowFace(root, h);
            auto* row = root.AddComponent<UI_ClanJoinRequest>();
            row->_name = kit.Label(&root, "Name", {-250, 0}, {380, h}, "", ui::TextAnchor::MiddleLeft);
            row->_level = kit.Label(&root, "Level", {0, 0}, {120, h});
            row->_trophies = kit.Label(&root, "Trophies", {130, 0}, {140, h});
            row->_acceptButton = kit.Button(&root, "Accept", {290, 0}, {160, h - 10}, "Accept");
            row->_rejectButton = kit.Button(&root, "Reject", {460, 0}, {160, h - 10}, "Reject");
          }};
}

ui::Template MessageRow(const Kit& kit) {
  return {
      "Message Row", [kit](GameObject& root) {
        const float h = static_cast<float>(kit.style.rowHeight) * 1.5f;
        kit.RowFace(root, h);
        auto* row = root.AddComponent<UI_ChatItem>();
        row->_nameText = kit.Label(&root, "Name", {-300, h / 4}, {560, h / 2}, "", ui::TextAnchor::MiddleLeft, 0.8f);
        row->_nameText->color = {1, 0.85f, 0.3f, 1};
        row->_timeText = kit.Label(&root, "Time", {330, h / 4}, {480, h / 2}, "", ui::TextAnchor::MiddleRight, 0.7f);
        row->_messageText = kit.Label(&root, "Message", {0, -h / 4}, {1140, h / 2}, "", ui::TextAnchor::MiddleLeft);
      }};
}

}  // namespace

// Builds three panels over the same area, the list, the profile and the form, and stores them in
// the component without switching any of them off here. The returned component belongs to a node
// under the layer.
UI_Clan* BuildClanWindow(GameObject& layer, const RealtimeWindowStyle& style) {
  const Kit kit(style);
  GameObject* w = kit.Backdrop(layer, "Clan Window");
  // The component wakes (and hides the window) once the fields below are set.
  w->SetActive(false);
  auto* clan = w->AddComponent<UI_Clan>();
  clan->_elements = w;
  kit.Label(w, "Title", {0, 470}, {800, 90}, "Clans", ui::TextAnchor::MiddleCenter, 1.5f);
  clan->_closeButton = kit.Button(w, "Close", {860, 470}, {110, 90}, "X");
  // An unreadable picture still adds a null entry, so pattern numbers keep matching the order in
  // the style.
  for (const auto& p : style.patternPictures) clan->patterns.push_back(Kit::Picture(p));
  clan->_backgroundColors = kit.Colors(style.backgroundColors);
  clan->_patternColors = kit.Colors(style.patternColors);

  // the list
  GameObject* list = ui::CreateNode(w, "List")->gameObject();
  // Stretched over the window, so offsets inside the panel count from the window's own middle. The
  // profile and form panels do the same.
  list->GetComponent<ui::RectTransform>()->Stretch();
  clan->_listPanel = list;
  clan->_clansParent = kit.Column(list, "Clans", {0, 40}, {1500, 700});
  clan->clanRowTemplate = ClanRow(kit);
  // The paging and create buttons are only stored in fields; no listener is added to them here.
  clan->_firstButton = kit.Button(list, "First", {-620, -390}, {110, 80}, "<<");
  clan->_prevButton = kit.Button(list, "Previous", {-490, -390}, {110, 80}, "<");
  clan->_pageText = kit.Label(list, "Page", {-360, -390}, {130, 80});
  clan->_nextButton = kit.Button(list, "Next", {-230, -390}, {110, 80}, ">");
  clan->_lastButton = kit.Button(list, "Last", {-100, -390}, {110, 80}, ">>");
  clan->_createButton = kit.Button(list, "Create", {560, -390}, {380, 80}, "Create Clan");

  // the profile
  GameObject* profile = ui::CreateNode(w, "Profile")->gameObject();
  profile->GetComponent<ui::RectTransform>()->Stretch();
  clan->_profilePanel = profile;
  auto [pb, pi] = Badge(kit, profile, "Badge", {-640, 300}, 170);
  clan->_profileBackground = pb;
  clan->_profileIcon = pi;
  clan->_profileName = kit.Label(profile, "Name", {-60, 320}, {900, 100}, "", ui::TextAnchor::MiddleLeft, 1.3f);
  clan->_profileJoin = kit.Button(profile, "Join", {-460, 170}, {220, 80}, "Join");
  clan->_profileLeave = kit.Button(profile, "Leave", {-220, 170}, {220, 80}, "Leave");
  clan->_profileEdit = kit.Button(profile, "Edit", {20, 170}, {220, 80}, "Edit");
  clan->_profileJoinRequests = kit.Button(profile, "Requests", {290, 170}, {280, 80}, "Requests");
  clan->_profileClans = kit.Button(profile, "All Clans", {590, 170}, {280, 80}, "All Clans");
  // The column reaches from 100 down to -500, which leaves a gap of 30 below the buttons, whose
  // lower edge is at 130.
  clan->_profileMembersGrid = kit.Column(profile, "Members", {0, -200}, {1500, 600});
  clan->memberRowTemplate = MemberRow(kit);
  // Spans 350 down to -470 and so overlaps the profile's buttons and members; it is created after
  // them to come later in the node order.
  ui::Image* requests = kit.Box(profile, "Requests Panel", {0, -60}, {1400, 820}, kit.panel, {0.1f, 0.12f, 0.22f, 1});
  clan->_profileRequestsPanel = requests->gameObject();
  kit.Label(requests->gameObject(), "Title", {0, 350}, {800, 80}, "Join Requests");
  clan->_profileRequestGrid = kit.Column(requests->gameObject(), "Requests", {0, -20}, {1300, 600});
  clan->requestRowTemplate = RequestRow(kit);
  clan->_profileRequestsClose = kit.Button(requests->gameObject(), "Close Requests", {0, -360}, {260, 80}, "Close");
  // These lambdas hold the bare component pointer, so the listeners must not outlive the
  // component.
  clan->_profileRequestsClose->onClick.AddListener(clan, [clan] { clan->CloseRequestsList(); });
  clan->_profileJoinRequests->onClick.AddListener(clan, [clan] { clan->RequestsOpen(); });

  // the form
  GameObject* form = ui::CreateNode(w, "Form")->gameObject();
  form->GetComponent<ui::RectTransform>()->Stretch();
  clan->_createPanel = form;
  kit.Label(form, "Name Label", {-520, 300}, {300, 84}, "Name", ui::TextAnchor::MiddleRight);
  clan->_createName = kit.Input(form, "Name", {0, 300}, {700, 84}, "Clan name", style.nameCharacterLimit);
  kit.Label(form, "Join Label", {-520, 190}, {300, 80}, "Join Rule", ui::TextAnchor::MiddleRight);
  // Each chooser puts its value between two buttons: the text spans -220 to 220 and the buttons
  // start 10 beyond it on either side.
  clan->_createJoinPrev = kit.Button(form, "Join Previous", {-280, 190}, {100, 80}, "<");
  clan->_createJoinText = kit.Label(form, "Join Rule", {0, 190}, {440, 80});
  clan->_createJoinNext = kit.Button(form, "Join Next", {280, 190}, {100, 80}, ">");
  kit.Label(form, "Trophies Label", {-520, 90}, {300, 80}, "Min Trophies", ui::TextAnchor::MiddleRight);
  clan->_createTrophiesPrev = kit.Button(form, "Trophies Previous", {-280, 90}, {100, 80}, "<");
  clan->_createTrophiesText = kit.Label(form, "Trophies", {0, 90}, {440, 80});
  clan->_createTrophiesNext = kit.Button(form, "Trophies Next", {280, 90}, {100, 80}, ">");
  // A preview of the badge being designed; the component gets both images so it can recolour them
  // as the choices change.
  auto [fb, fi] = Badge(kit, form, "Badge", {0, -90}, 200);
  clan->_createBackground = fb;
  clan->_createIcon = fi;
  clan->_createPatternPrev = kit.Button(form, "Pattern Previous", {-200, -90}, {100, 80}, "<");
  clan->_createPatternNext = kit.Button(form, "Pattern Next", {200, -90}, {100, 80}, ">");
  // The four colour buttons have no field in the component, so their listeners must be added in
  // this function while the local pointers are at hand.
  ui::Button* bgPrev = kit.Button(form, "Background Previous", {-560, -250}, {100, 80}, "<");
  kit.Label(form, "Background Label", {-370, -250}, {260, 80}, "Background");
  ui::Button* bgNext = kit.Button(form, "Background Next", {-180, -250}, {100, 80}, ">");
  ui::Button* pcPrev = kit.Button(form, "Pattern Colour Previous", {180, -250}, {100, 80}, "<");
  kit.Label(form, "Pattern Colour Label", {370, -250}, {260, 80}, "Pattern");
  ui::Button* pcNext = kit.Button(form, "Pattern Colour Next", {560, -250}, {100, 80}, ">");
  // False steps back and true steps forward, matching the Previous and Next buttons.
  bgPrev->onClick.AddListener(clan, [clan] { clan->UpdateBGColor(false); });
  bgNext->onClick.AddListener(clan, [clan] { clan->UpdateBGColor(true); });
  pcPrev->onClick.AddListener(clan, [clan] { clan->UpdatePatternColor(false); });
  pcNext->onClick.AddListener(clan, [clan] { clan->UpdatePatternColor(true); });
  clan->_createCancel = kit.Button(form, "Cancel", {-200, -390}, {300, 84}, "Cancel");
  clan->_createConfirm = kit.Button(form, "Confirm", {200, -390}, {300, 84}, "Confirm");
  w->SetActive(true);  // wakes the window, which hides itself
  return clan;
}

UI_Chat* BuildChatWindow(GameObject& layer, const RealtimeWindowStyle& style) {
  const Kit kit(style);
  GameObject* w = kit.Backdrop(layer, "Chat Window");
  // Off while the fields are filled, as in the clan window: a component added to an active node
  // would wake with its fields still unset.
  w->SetActive(false);
  auto* chat = w->AddComponent<UI_Chat>();
  chat->_elements = w;
  ui::Image* panel = kit.Box(w, "Panel", {0, 0}, {1400, 1000}, kit.panel, {0.1f, 0.12f, 0.22f, 1});
  GameObject* p = panel->gameObject();
  chat->_panel = p;
  chat->_chatLabelText = kit.Label(p, "Title", {0, 440}, {700, 90}, "", ui::TextAnchor::MiddleCenter, 1.4f);
  // The two tab buttons share one place and size, as do the two chat columns below, so with both
  // active one would lie over the other.
  chat->_buttonGlobal = kit.Button(p, "Global Tab", {-480, 440}, {300, 80}, "Global");
  chat->_buttonClan = kit.Button(p, "Conference Tab", {-480, 440}, {300, 80}, "Conference");
  chat->_buttonClose = kit.Button(p, "Close", {620, 440}, {110, 80}, "X");
  GameObject* global = kit.Column(p, "Global Chat", {0, 10}, {1300, 740});
  chat->_chatGridGlobal = global;
  // Column returns the content node that holds the rows; its parent is the visible scroll view.
  // Both are stored, since filling the list needs the first and showing or hiding it needs the
  // second.
  chat->_globalParent = &global->transform().parent()->gameObject();
  GameObject* clanChat = kit.Column(p, "Conference Chat", {0, 10}, {1300, 740});
  chat->_chatGridClan = clanChat;
  chat->_clanParent = &clanChat->transform().parent()->gameObject();
  chat->messageRowTemplate = MessageRow(kit);
  // The field spans -650 to 350 and Send starts at 400, so the two don't touch.
  chat->_inputMessage = kit.Input(p, "Message", {-150, -430}, {1000, 84}, "Write a message", style.messageCharacterLimit);
  chat->_buttonSend = kit.Button(p, "Send", {520, -430}, {240, 84}, "Send");
  w->SetActive(true);
  return chat;
}

}  // namespace kx::realtime
