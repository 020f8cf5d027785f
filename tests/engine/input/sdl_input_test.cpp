/*
 * Feeds hand-built SDL events to HandleSdlEvent and checks what an Input then reports about
 * buttons, touches and the pointer. Events go in first, BeginFrame follows, and the queries come
 * after it, so each BeginFrame marks off one frame of input. The two helpers build key and
 * left-button events; the finger, controller and window events are filled in by hand.
 */
#include "engine/input/sdl_input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kx {
namespace {

SDL_Event KeyEvent(Uint32 type, SDL_Scancode sc, Uint8 repeat = 0) {
  SDL_Event e;
  // SDL_Event is a union: zeroing all of it keeps fields not set below from holding stack garbage.
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.key.keysym.scancode = sc;
  e.key.repeat = repeat;
  return e;
}

SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}

TEST(SdlInput, KeysMapAndRepeatsAreIgnored) {
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_W), Key::W);
  // SDL numbers the digit row 1 to 9 and then 0, so an offset counted from 0 would map 5 wrongly;
  // hence both are checked.
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_0), Key::Num0);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_5), Key::Num5);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_F12), Key::F12);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_RETURN), Key::Enter);
  EXPECT_EQ(KeyFromSdlScancode(SDL_SCANCODE_CAPSLOCK), Key::Unknown);
  EXPECT_EQ(KeyName(Key::Space), "Space");

  Input in;
  EXPECT_TRUE(HandleSdlEvent(in, KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE)));
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Action"));
  HandleSdlEvent(in, KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE, 1));
  in.BeginFrame();
  EXPECT_FALSE(in.GetButtonDown("Action")) << "key repeat is not a new press";
}

TEST(SdlInput, MouseActsAsTouchAndPointer) {
  Input in;
  HandleSdlEvent(in, MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, kMouseFingerId);
  EXPECT_EQ(in.GetTouch(0).x, 100.f);
  EXPECT_TRUE(in.PointerDown());
  EXPECT_TRUE(in.GetButtonDown("Fire1"));
  HandleSdlEvent(in, MouseButton(SDL_MOUSEBUTTONUP, 110, 200));
  in.BeginFrame();
  // The released touch is still listed for the frame in which it ended, so index 0 is valid here.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(in.PointerUp());

  // SDL's mouse events synthesised from fingers are not counted twice.
  Input touchOnly;
  HandleSdlEvent(touchOnly, MouseButton(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID));
  touchOnly.BeginFrame();
  EXPECT_EQ(touchOnly.TouchCount(), 0);
}

TEST(SdlInput, FingersAreScaledToTheScreen) {
  Input in;
  in.SetScreenSize(800.f, 600.f);
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 3;
  // SDL gives finger positions as fractions of the window: 0.5 * 800 = 400 and 0.25 * 600 = 150.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  HandleSdlEvent(in, e);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).x, 400.f);
  EXPECT_EQ(in.GetTouch(0).y, 150.f);
}

TEST(SdlInput, ControllerButtonsAndFocusLoss) {
  Input in;
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_CONTROLLERBUTTONDOWN;
  e.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
  HandleSdlEvent(in, e);
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("PassY"));

  // Clears the controller fields before the union is reused. No button-up is sent, so the focus
  // event alone has to release PassY.
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  HandleSdlEvent(in, e);
  in.BeginFrame();
  EXPECT_FALSE(in.GetButton("PassY")) << "nothing stays held after the window loses focus";
}

}  // namespace
}  // namespace kx
