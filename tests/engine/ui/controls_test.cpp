/*
 * Drives the interface controls the way a user would, with touches, typed text and keys, and
 * checks both their state and the events they send. Most tests start from a fixture with an
 * engine, an input source, a canvas and a driver that finds nodes by path; FormScene adds a
 * login-like form and records the events in counters and vectors. Input is queued first and takes
 * effect when the driver steps a frame, so gestures are written as event, step, event, step.
 * Positions are in canvas units with y upward, while touches use screen coordinates with y
 * downward, hence the conversions.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/controls.h"
#include "engine/ui/layout.h"
#include "fixture.h"

namespace kx::ui {
namespace {

using testing::UiFixture;

// A small login-like screen: a form with fields, a remember toggle, a volume slider, a
// confirm button, and a popup that can cover the form.
struct FormScene : UiFixture {
  // Must stay the first member: members are initialised in the order they are declared, and the
  // two fields and the confirm button below are built inside this form.
  GameObject* form = Box(root(), "Form", {960, 540}, {800, 800})->gameObject();
  InputField* email = Field("Email", {400, 700}, ContentType::Standard);
  InputField* password = Field("Password", {400, 600}, ContentType::Password);
  Toggle* remember = nullptr;
  Slider* volume = nullptr;
  Button* confirm = MakeButton(form, "Confirm", {400, 100}, {300, 80}, "Confirm");
  GameObject* popup = nullptr;
  int confirms = 0;
  // The listeners added in the constructor append to these records through this, so a scene must
  // stay where it was built and not be copied or moved.
  std::vector<bool> toggled;
  std::vector<float> volumes;
  std::vector<std::string> ended;

  FormScene() {
    form->AddComponent<Image>();
    RectTransform* t = Box(form, "Remember", {400, 450}, {60, 60});
    t->gameObject()->AddComponent<Image>();
    remember = t->gameObject()->AddComponent<Toggle>();
    Image* check = AddNode<Image>(t->gameObject(), "Checkmark");
    check->rectTransform()->Stretch();
    remember->graphic = check;
    remember->SetIsOnWithoutNotify(false);
    remember->onValueChanged.AddListener([this](bool on) { toggled.push_back(on); });

    RectTransform* s = Box(form, "Volume", {400, 300}, {500, 40});
    s->gameObject()->AddComponent<Image>();
    volume = s->gameObject()->AddComponent<Slider>();
    Image* fill = AddNode<Image>(s->gameObject(), "Fill");
    fill->rectTransform()->Stretch();
    // The slider shows its value by moving the right anchor of this rect: value 4 in the range 0
    // to 10 puts anchorMax.x at 0.4.
    volume->fillRect = fill->rectTransform();
    volume->SetRange(0, 10);
    volume->wholeNumbers = true;
    volume->onValueChanged.AddListener([this](float v) { volumes.push_back(v); });

    confirm->onClick.AddListener([this] { ++confirms; });
    email->onEndEdit.AddListener([this](const std::string& text) { ended.push_back(text); });

    // Added to the root after the form, so it is drawn and hit above it, and at 1000 x 1000 around
    // the same centre it covers the whole 800 x 800 form. It stays inactive until a test wants the
    // form blocked.
    popup = Box(root(), "Popup", {960, 540}, {1000, 1000})->gameObject();
    popup->AddComponent<Image>();
    popup->SetActive(false);
  }

  // Builds a field from an image, a text child for the content and a placeholder child for the
  // hint. The position is relative to the form, and the node name becomes part of the path that
  // tests hand to the driver.
  InputField* Field(std::string name, Vec2 at, ContentType type) {
    RectTransform* rt = Box(form, std::move(name), at, {600, 60});
    rt->gameObject()->AddComponent<Image>();
    InputField* f = rt->gameObject()->AddComponent<InputField>();
    Text* text = AddNode<Text>(rt->gameObject(), "Text");
    text->rectTransform()->Stretch();
    f->textComponent = text;
    Text* hint = AddNode<Text>(rt->gameObject(), "Placeholder");
    hint->rectTransform()->Stretch();
    hint->text = "Enter text...";
    f->placeholder = hint;
    f->contentType = type;
    f->SetTextWithoutNotify("");
    return f;
  }
};

TEST(UiDriverScene, ClicksThroughAForm) {
  FormScene s;
  // The spaces at both ends are deliberate: neither the field nor the driver may trim them, as the
  // checks below show.
  ASSERT_TRUE(s.driver.Type("Canvas/Form/Email", "  coach@example.com ")) << s.driver.error();
  EXPECT_TRUE(s.email->isFocused());
  EXPECT_FALSE(s.driver.Visible("Canvas/Form/Email/Placeholder"));
  ASSERT_TRUE(s.driver.Type("Canvas/Form/Password", "hunter22")) << s.driver.error();
  EXPECT_FALSE(s.email->isFocused()) << "a click elsewhere ends the edit";
  // Only the email field has an end-edit listener, so this list holds one entry even though the
  // password field was typed into as well.
  EXPECT_EQ(s.ended, std::vector<std::string>{"  coach@example.com "});
  ASSERT_TRUE(s.driver.SetToggle("Canvas/Form/Remember", true)) << s.driver.error();
  EXPECT_TRUE(s.driver.Visible("Canvas/Form/Remember/Checkmark"));
  ASSERT_TRUE(s.driver.SetSlider("Canvas/Form/Volume", 7.4f)) << s.driver.error();
  ASSERT_TRUE(s.driver.Click("Canvas/Form/Confirm")) << s.driver.error();

  EXPECT_EQ(s.confirms, 1);
  EXPECT_EQ(s.driver.ReadText("Canvas/Form/Email"), "  coach@example.com ");
  EXPECT_EQ(s.password->text(), "hunter22");
  EXPECT_EQ(s.toggled, std::vector<bool>{true});
  // The number of notifications is left open, since the slider may report other values on the way;
  // only the last one is fixed, 7.4 rounded to 7.
  ASSERT_FALSE(s.volumes.empty());
  EXPECT_EQ(s.volumes.back(), 7.f) << "whole numbers round";
  EXPECT_EQ(s.driver.ReadText("Canvas/Form/Confirm"), "Confirm");

  const std::string dump = s.driver.Dump();
  EXPECT_NE(dump.find("\"********\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("hunter22"), std::string::npos) << "passwords never show in dumps";
  EXPECT_EQ(s.driver.VisibleTexts("Canvas/Form/Password"), std::vector<std::string>{"********"});
  const auto onScreen = s.driver.ScreenTexts();
  EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), "Confirm"), 1);
  EXPECT_EQ(std::count(onScreen.begin(), onScreen.end(), "Enter text..."), 0) << "filled fields hide their hints";
}

TEST(UiDriverScene, APasswordIsMaskedWhateverTheOrderOfItsTypeAndText) {
  struct Order {
    const char* what;
    std::function<void(InputField&, Text&)> build;
  };
  // The three orders cover each way a secret could slip into the text component: set after the
  // type, set before it, or already there when the component is attached.
  const Order orders[] = {
      {"type, then text",
       [](InputField& f, Text& t) {
         f.textComponent = &t;
         f.contentType = ContentType::Password;
         f.SetText("hunter22");
       }},
      {"text, then type",
       [](InputField& f, Text& t) {
         f.textComponent = &t;
         f.SetText("hunter22");
         f.contentType = ContentType::Password;
       }},
      {"text and type, then the text component",
       [](InputField& f, Text& t) {
         f.SetText("hunter22");
         f.contentType = ContentType::Password;
         f.textComponent = &t;
       }},
  };
  for (const Order& o : orders) {
    FormScene s;
    // Built by hand rather than with Field, because that helper always attaches the text component
    // before setting the type, and here the order is what is being tested.
    RectTransform* rt = s.Box(s.form, "Secret", {400, 500}, {600, 60});
    rt->gameObject()->AddComponent<Image>();
    InputField* f = rt->gameObject()->AddComponent<InputField>();
    Text* text = AddNode<Text>(rt->gameObject(), "Text");
    o.build(*f, *text);
    s.engine.RunFrame();
    EXPECT_EQ(f->text(), "hunter22") << o.what;
    EXPECT_EQ(text->text, "********") << o.what << ": the text component never holds the secret";
    const std::string dump = s.driver.Dump();
    EXPECT_EQ(dump.find("hunter22"), std::string::npos) << o.what;
    EXPECT_EQ(s.driver.VisibleTexts("Canvas/Form/Secret"), std::vector<std::string>{"********"}) << o.what;
    // No frame runs between this line and the check, so a change of type must refresh the text
    // component at once.
    f->contentType = ContentType::Standard;
    EXPECT_EQ(text->text, "hunter22") << o.what << ": shown again once it is no password";
  }
}

TEST(UiDriverScene, RefusesNodesThatCannotBeUsed) {
  FormScene s;
  struct Case {
    const char* what;
    std::function<void(FormScene&)> arrange;
    const char* path;
    const char* reason;
  };
  // Each row arranges one obstacle and names a piece of the expected error, so a refusal for the
  // wrong reason fails too.
  const Case cases[] = {
      {"missing", [](FormScene&) {}, "Canvas/Form/Nope", "no node at"},
      {"hidden", [](FormScene& f) { f.form->SetActive(false); }, "Canvas/Form/Confirm", "is hidden"},
      {"not interactable", [](FormScene& f) { f.confirm->interactable = false; }, "Canvas/Form/Confirm", "not interactable"},
      {"covered", [](FormScene& f) { f.popup->SetActive(true); }, "Canvas/Form/Confirm", "covered by 'Popup'"},
      {"plain image", [](FormScene&) {}, "Canvas/Form", "does not take touches"},
      {"off screen",
       [](FormScene& f) {
         f.confirm->gameObject()->GetComponent<RectTransform>()->anchoredPosition = {5000, 0};
       },
       "Canvas/Form/Confirm", "off screen"},
  };
  for (const Case& c : cases) {
    // A new scene for each case, so that one arrangement cannot influence the next. The outer
    // scene s is left untouched for the real touch after the loop.
    FormScene f;
    c.arrange(f);
    EXPECT_FALSE(f.driver.Click(c.path)) << c.what;
    EXPECT_NE(f.driver.error().find(c.reason), std::string::npos) << c.what << ": " << f.driver.error();
    EXPECT_NE(f.driver.error().find("Canvas"), std::string::npos) << "the tree is dumped";
    EXPECT_EQ(f.confirms, 0) << c.what;
  }
  // A real touch on the covered button lands on the popup instead.
  s.popup->SetActive(true);
  const Vec2 at = s.ui.CanvasToScreen(*s.canvas,
                                      s.confirm->gameObject()->GetComponent<RectTransform>()->CanvasRect().center());
  // Touch sends a raw touch at a point, without the checks that make Click refuse a covered node,
  // so the popup receives it just as it would from a finger.
  s.driver.Touch(at.x, at.y);
  EXPECT_EQ(s.confirms, 0);
  s.popup->SetActive(false);
  EXPECT_TRUE(s.driver.Click("Canvas/Form/Confirm"));
  EXPECT_EQ(s.confirms, 1);
}

TEST(UiControls, ClickNeedsReleaseOverTheSameButton) {
  FormScene s;
  // No frame has run yet, so the layout is worked out here before the rectangles are read for the
  // touch points.
  s.ui.UpdateLayout();
  auto center = [&](Component* c) {
    return s.ui.CanvasToScreen(*s.canvas, c->gameObject()->GetComponent<RectTransform>()->CanvasRect().center());
  };
  const Vec2 on = center(s.confirm), off = center(s.remember);
  s.input.BeginTouch(1, on.x, on.y);
  // A step after every event makes press, move and release arrive in separate frames; the button
  // then sees the finger leave before it is lifted.
  s.driver.Step();
  s.input.MoveTouch(1, off.x, off.y);
  s.driver.Step();
  s.input.EndTouch(1, off.x, off.y);
  s.driver.Step();
  EXPECT_EQ(s.confirms, 0) << "released elsewhere: no click";
  EXPECT_TRUE(s.toggled.empty()) << "and nothing where it was released";
}

TEST(UiControls, InputFieldLimitsMaskingAndKeys) {
  FormScene s;
  s.email->characterLimit = 5;
  // U+1F3C8 (an American football) is two UTF-16 units.
  const std::string ball = "\xF0\x9F\x8F\x88";
  // 2 letters, 2 units for the ball and 1 for the accented letter make 5, although the string is 8
  // bytes long.
  EXPECT_EQ(Utf16Length("ab" + ball + "\xC3\xA9"), 5);
  s.email->SetText("abc" + ball + "d");
  EXPECT_EQ(s.email->text(), "abc" + ball) << "3 + 2 units fill the limit";
  s.email->SetText("abcd" + ball);
  // The ball would bring the length to 4 + 2 = 6, and half a surrogate pair would be no valid
  // character, so it is dropped whole and the text stays at 4 units.
  EXPECT_EQ(s.email->text(), "abcd") << "a character that does not fit whole is left out";
  // The limit counts UTF-16 units, not bytes: each accented letter takes two bytes but one unit,
  // so exactly one of them fits.
  EXPECT_EQ(CutToUtf16Limit("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
  EXPECT_EQ(CutToUtf16Limit("abc", 0), "abc") << "0 is no limit";

  std::vector<std::string> changes;
  s.email->onValueChanged.AddListener([&](const std::string& t) { changes.push_back(t); });
  s.email->SetText("");
  ASSERT_TRUE(s.driver.Click("Canvas/Form/Email")) << s.driver.error();
  // Unfiltered this is 7 units, over the limit of 5. It fits exactly only because the tab and the
  // line break are removed before the limit is applied.
  s.input.AddText("a\tb\nc" + ball);
  s.driver.Step();
  EXPECT_EQ(s.email->text(), "abc" + ball) << "control characters are dropped";
  s.driver.PressKey(Key::Backspace);
  EXPECT_EQ(s.email->text(), "abc") << "backspace removes the whole last character";
  s.driver.PressKey(Key::Enter);
  EXPECT_FALSE(s.email->isFocused());
  EXPECT_EQ(s.ended.back(), "abc");
  s.input.AddText("zzz");
  s.driver.Step();
  EXPECT_EQ(s.email->text(), "abc") << "typing without focus changes nothing";
  // The first recorded change comes from SetText("") above, which shows that setting the text from
  // code notifies as well as typing.
  EXPECT_EQ(changes.front(), "");

  s.password->SetText("p\xC3\xA9w");
  // The text is 4 bytes but 3 characters, so the mask does not reveal the byte length.
  EXPECT_EQ(s.password->textComponent->DisplayedText(), "***") << "one star per character";
  EXPECT_EQ(s.password->textComponent->text, "***") << "the text component never holds the secret";
  EXPECT_EQ(s.password->text(), "p\xC3\xA9w");

  s.password->interactable = false;
  EXPECT_FALSE(s.driver.Type("Canvas/Form/Password", "x"));
  EXPECT_NE(s.driver.error().find("not interactable"), std::string::npos);
}

TEST(UiControls, SliderAndToggleNotifyOnlyOnChange) {
  FormScene s;
  s.volume->SetValue(3);
  s.volume->SetValue(3);
  s.volume->SetValue(99);
  s.volume->SetValueWithoutNotify(4);
  // The first 3 is a change, the second is not, 99 is clamped to 10 and reported as such, and the
  // last call is silent. It still moves the value and the fill, as the next checks show.
  EXPECT_EQ(s.volumes, (std::vector<float>{3, 10}));
  EXPECT_EQ(s.volume->value(), 4);
  EXPECT_FLOAT_EQ(s.volume->normalizedValue(), 0.4f);
  EXPECT_FLOAT_EQ(s.volume->fillRect->anchorMax.x, 0.4f);
  s.volume->SetRange(5, 8);
  EXPECT_EQ(s.volume->value(), 5) << "a new range clamps the value";
  s.volume->SetRange(2, 2);
  // With equal ends, (value - min) / (max - min) would divide zero by zero; the result is defined
  // as 0.
  EXPECT_EQ(s.volume->normalizedValue(), 0);

  s.remember->SetIsOn(true);
  s.remember->SetIsOn(true);
  s.remember->SetIsOnWithoutNotify(false);
  EXPECT_EQ(s.toggled, std::vector<bool>{true});
  EXPECT_FALSE(s.driver.Visible("Canvas/Form/Remember/Checkmark"));
}

TEST(UiControls, TopmostGraphicWinsAndCanvasesStack) {
  UiFixture f;
  int low = 0, high = 0, overlay = 0;
  // Low covers x from 400 to 600 and High from 450 to 650. A touch at 530 lies on both, and one at
  // 420 on Low alone.
  UiFixture::MakeButton(f.root(), "Low", {500, 500}, {200, 200})->onClick.AddListener([&] { ++low; });
  UiFixture::MakeButton(f.root(), "High", {550, 500}, {200, 200})->onClick.AddListener([&] { ++high; });
  f.driver.Touch(530, 1080 - 500);  // where both overlap: the later sibling is on top
  EXPECT_EQ(high, 1);
  EXPECT_EQ(low, 0);
  f.driver.Touch(420, 1080 - 500);
  EXPECT_EQ(low, 1);

  Canvas* top = CreateCanvas(f.engine, "Toasts", {1920, 1080}, 10);
  UiFixture::MakeButton(top->gameObject(), "Over", {500, 500}, {100, 100})->onClick.AddListener([&] { ++overlay; });
  // Screen y 580 is canvas y 500, a point that all three buttons cover, so the canvas order
  // decides first and the sibling order only within a canvas.
  f.driver.Touch(500, 580);
  EXPECT_EQ(overlay, 1) << "a higher sort order is on top, whatever the creation order";
  // Now the toasts canvas lies below the main one, so the same touch reaches High and its count
  // rises to 2.
  top->sortOrder = -1;
  f.driver.Touch(500, 580);
  EXPECT_EQ(overlay, 1);
  EXPECT_EQ(high, 2);
}

TEST(UiControls, ScrollListClipsAndTakesDragsFromRows) {
  UiFixture f;
  RectTransform* view = UiFixture::Box(f.root(), "View", {960, 540}, {400, 300});
  view->gameObject()->AddComponent<Image>();
  ScrollRect* scroll = view->gameObject()->AddComponent<ScrollRect>();
  RectTransform* content = CreateNode(view->gameObject(), "Content");
  // Anchored along the top edge with the pivot on it, so the content takes the view's width and
  // grows downward. Position 0 then shows the first row, and a larger y moves the list up.
  content->anchorMin = {0, 1};
  content->anchorMax = {1, 1};
  content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 0};
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->fitContent = true;
  group->controlChildCrossSize = true;
  scroll->content = content;
  std::vector<int> clicked;
  for (int i = 0; i < 10; ++i) {
    // The rows have no width of their own; the layout group supplies it because
    // controlChildCrossSize is set. Ten rows of 100 make the content 1000 high.
    Button* b = UiFixture::MakeButton(content->gameObject(), "Row" + std::to_string(i), {0, 0}, {0, 100});
    b->onClick.AddListener([&clicked, i] { clicked.push_back(i); });
  }
  f.ui.UpdateLayout();
  EXPECT_FLOAT_EQ(content->CanvasRect().height, 1000);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);

  ASSERT_TRUE(f.driver.Click("Canvas/View/Content/Row0")) << f.driver.error();
  // Row5 lies 500 to 600 below the top of the content, and the view shows only the first 300.
  EXPECT_FALSE(f.driver.Click("Canvas/View/Content/Row5")) << "outside the view: hidden by the clip";

  // Drag up by 250 starting on a row: the list scrolls and no row is clicked.
  const Vec2 start = f.ui.CanvasToScreen(*f.canvas, {960, 540});
  f.input.BeginTouch(7, start.x, start.y);
  f.driver.Step();
  // Moves in five steps of 50 with a frame after each, like a real drag. Subtracting from y moves
  // the finger up, as screen y grows downward.
  for (int dy = 50; dy <= 250; dy += 50) {
    f.input.MoveTouch(7, start.x, start.y - static_cast<float>(dy));
    f.driver.Step();
  }
  f.input.EndTouch(7, start.x, start.y - 250);
  f.driver.Step();
  EXPECT_EQ(clicked, std::vector<int>{0});
  EXPECT_NEAR(content->anchoredPosition.y, 250, 1e-3);
  // The content can travel 1000 - 300 = 700, and position 1 is the top, so a drag of 250 leaves
  // about 0.643. At that offset the view shows 250 to 550, which holds all of Row3 for the click
  // below.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 250.f / 700.f, 1e-5);
  ASSERT_TRUE(f.driver.Click("Canvas/View/Content/Row3")) << f.driver.error();
  EXPECT_EQ(clicked.back(), 3);
  scroll->SetVerticalNormalizedPosition(-5);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, 700) << "clamped at the bottom";
}

TEST(UiControls, OnScreenStickAndButtonsFeedTheVirtualControls) {
  UiFixture f;
  RectTransform* stickNode = UiFixture::Box(f.root(), "Stick", {300, 300}, {300, 300});
  stickNode->gameObject()->AddComponent<Image>();
  OnScreenStick* stick = stickNode->gameObject()->AddComponent<OnScreenStick>();
  stick->range = 100;
  RectTransform* passB = UiFixture::Box(f.root(), "PassB", {1600, 300}, {150, 150});
  passB->gameObject()->AddComponent<Image>();
  passB->gameObject()->AddComponent<OnScreenButton>()->buttonName = "PassB";

  const Vec2 c = f.ui.CanvasToScreen(*f.canvas, {300, 300});
  f.input.BeginTouch(1, c.x, c.y);
  f.driver.Step();
  f.input.MoveTouch(1, c.x + 50, c.y - 200);  // right and up (screen y grows downward)
  f.driver.Step();
  // The offset is sqrt(50 * 50 + 200 * 200), about 206, beyond the range of 100. It is shortened
  // to length 1 with its direction kept: 50 / 206.16 = 0.2425 and 200 / 206.16 = 0.9701.
  EXPECT_NEAR(stick->joystick().Horizontal(), 0.2425f, 1e-3) << "(50, 200) scaled back onto the circle";
  EXPECT_NEAR(stick->joystick().Vertical(), 0.9701f, 1e-3);

  const Vec2 b = f.ui.CanvasToScreen(*f.canvas, {1600, 300});
  // Finger 2 gets its own id, so the stick goes on following finger 1 and keeps its value while
  // the button is pressed.
  f.input.BeginTouch(2, b.x, b.y);  // a second finger while steering
  f.driver.Step();
  EXPECT_TRUE(f.input.GetButtonDown("PassB"));
  EXPECT_NEAR(stick->joystick().Vertical(), 0.9701f, 1e-3) << "the stick keeps its finger";
  f.input.EndTouch(2, b.x, b.y);
  f.input.EndTouch(1, c.x, c.y);
  // After both releases have been processed, the button is up, the stick is back at zero and the
  // engine counts no touches.
  f.driver.Step(2);
  EXPECT_FALSE(f.input.GetButton("PassB"));
  EXPECT_EQ(stick->joystick().Horizontal(), 0);
  EXPECT_EQ(f.engine.TouchCount(), 0);
}

}  // namespace
}  // namespace kx::ui
