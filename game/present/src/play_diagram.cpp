#include "game/present/play_diagram.h"

#include <algorithm>
#include <cmath>

#include "game/match/actions.h"
#include "game/match/state.h"

namespace kx {
namespace {

// The yards the picture spans: behind the line to past it, sideline to sideline.
constexpr float kMinX = -12.f, kMaxX = 16.f, kHalfY = 9.f;

const Color32 kGrass{34, 96, 44, 255}, kLine{235, 235, 235, 255}, kOffense{250, 250, 250, 255},
    kDefense{230, 70, 60, 255}, kRoute{250, 200, 40, 255}, kDrop{120, 190, 255, 255};

// What a state's entry list does, as the diagram draws it: the legs of its route, and whether
// it blocks (run blocks step forward, pass blocks step back) or rushes.
std::vector<Vec2> Legs(const State* state, float& stub, bool& rushes) {
  std::vector<Vec2> legs;
  if (!state) return legs;
  for (const auto& ref : state->onEnterActions) {
    const StateAction* a = ref.get();
    if (auto* r = dynamic_cast<const actions::PassRoute*>(a)) legs = r->pointsToReach;
    else if (auto* z = dynamic_cast<const actions::ZoneCoverDrop*>(a)) legs = z->pointsToReach;
    else if (auto* d = dynamic_cast<const actions::PassDrop*>(a)) legs = d->points;
    else if (dynamic_cast<const actions::BlockPlayer*>(a)) stub = 1.f;
    else if (dynamic_cast<const actions::PassBlockAction*>(a)) stub = -1.f;
    else if (dynamic_cast<const actions::ManCoverage*>(a)) stub = 1.5f;
    else if (dynamic_cast<const actions::SetAutoRush*>(a)) rushes = true;
  }
  return legs;
}

class Canvas {
 public:
  explicit Canvas(int size) : size_(size), t_(Texture::Create(size, size)) {
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) t_->SetPixel32(x, y, kGrass);
  }
  // Field yards to texels (x right, y up).
  float X(float yards) const { return (yards - kMinX) / (kMaxX - kMinX) * static_cast<float>(size_ - 1); }
  float Y(float yards) const { return (yards + kHalfY) / (2 * kHalfY) * static_cast<float>(size_ - 1); }
  void Dot(int x, int y, Color32 c) {
    if (x >= 0 && y >= 0 && x < size_ && y < size_) t_->SetPixel32(x, y, c);
  }
  void Line(Vec2 a, Vec2 b, Color32 c) {
    const float x0 = X(a.x), y0 = Y(a.y), x1 = X(b.x), y1 = Y(b.y);
    const int n = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))));
    for (int i = 0; i <= n; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(n);
      Dot(static_cast<int>(std::lround(x0 + (x1 - x0) * t)), static_cast<int>(std::lround(y0 + (y1 - y0) * t)), c);
    }
  }
  void Ring(Vec2 at, Color32 c) {
    const int cx = static_cast<int>(std::lround(X(at.x))), cy = static_cast<int>(std::lround(Y(at.y)));
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx)
        if (std::abs(dx) == 2 || std::abs(dy) == 2) Dot(cx + dx, cy + dy, c);
  }
  void Cross(Vec2 at, Color32 c) {
    const int cx = static_cast<int>(std::lround(X(at.x))), cy = static_cast<int>(std::lround(Y(at.y)));
    for (int d = -2; d <= 2; ++d) {
      Dot(cx + d, cy + d, c);
      Dot(cx + d, cy - d, c);
    }
  }
  TexturePtr Done() {
    t_->Apply();
    return t_;
  }

 private:
  int size_;
  TexturePtr t_;
};

}  // namespace

std::vector<DiagramMark> DiagramMarks(const Play& play) {
  std::vector<DiagramMark> out;
  const Formation* f = play.formation.get();
  if (!f) return out;
  const bool offense = play.sideOfBall != SideOfBall::Defense;
  for (const PositionInfo& info : f->positionsList) {
    DiagramMark m;
    m.position = info.position;
    m.offense = offense;
    m.spot = {info.presnapLocation.x, info.presnapLocation.y};
    m.path.push_back(m.spot);
    float stub = 0;
    bool rushes = false;
    const PlayData* d = play.FindPosition(info.position);
    const std::vector<Vec2> legs = Legs(d ? dynamic_cast<const State*>(d->initialPlayState.get()) : nullptr, stub, rushes);
    // Spots and legs are in the side's own frame: +x toward the goal it attacks, which for a
    // defence points at the offence.
    Vec2 at = m.spot;
    for (const Vec2& leg : legs) {
      at = at + leg;
      m.path.push_back(at);
    }
    if (legs.empty() && (stub != 0 || rushes)) m.path.push_back(m.spot + Vec2{rushes ? 3.f : stub, 0});
    out.push_back(std::move(m));
  }
  return out;
}

TexturePtr DrawPlayDiagram(const Play& play, int size) {
  Canvas c(size);
  c.Line({0, -kHalfY}, {0, kHalfY}, kLine);  // the line of scrimmage
  for (const DiagramMark& m : DiagramMarks(play)) {
    Vec2 spot = m.spot;
    std::vector<Vec2> path = m.path;
    if (!m.offense) {
      // The defence faces the offence: its own +x is the picture's -x.
      spot.x = -spot.x;
      for (Vec2& p : path) p.x = -p.x;
    }
    for (std::size_t i = 1; i < path.size(); ++i) c.Line(path[i - 1], path[i], m.offense ? kRoute : kDrop);
    if (m.offense) c.Ring(spot, kOffense);
    else c.Cross(spot, kDefense);
  }
  return c.Done();
}

}  // namespace kx
