// The review prompt: when it is asked for, the two flows of its routine, and the local
// panel a player sees (driven through the interface).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_services.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/ui/driver.h"
#include "engine/ui/ui_system.h"
#include "game/device/device_assets.h"
#include "game/device/panel_review_provider.h"
#include "game/device/store_review_manager.h"

namespace kx {
namespace {

// A review service whose flows the test ends by hand.
class FakeReviewService : public ReviewProvider {
 public:
  // Keeps a plain pointer to the service, so the flows it starts are recorded there and can still
  // be reached after the manager itself is gone.
  struct Manager : ReviewManager {
    FakeReviewService* service;
    explicit Manager(FakeReviewService* s) : service(s) {}
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override {
      // The stored operation and the returned one are the same object, so a test that calls Finish
      // on requests[i] ends the very flow the routine is waiting for.
      service->requests.push_back(std::make_shared<ReviewOperation>());
      return service->requests.back();
    }
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override {
      // The ticket and the operation are stored in the same call, so launchedTickets[i] belongs to
      // launches[i].
      service->launchedTickets.push_back(info.ticket);
      service->launches.push_back(std::make_shared<ReviewOperation>());
      return service->launches.back();
    }
  };
  std::shared_ptr<ReviewManager> CreateReviewManager() override {
    // A manager is created once for each ask, which lets the tests read this counter as the number
    // of times the prompt was started.
    ++managers;
    return std::make_shared<Manager>(this);
  }
  int managers = 0;
  std::vector<std::shared_ptr<ReviewOperation>> requests, launches;
  std::vector<std::uint64_t> launchedTickets;
};

class ReviewTest : public ::testing::Test {
 protected:
  // The current provider is global, so it is set before each test and cleared in TearDown, before
  // the fixture's service is destroyed.
  void SetUp() override { ReviewProvider::SetCurrent(&service); }
  void TearDown() override { ReviewProvider::SetCurrent(nullptr); }
  StoreReviewManager* Manager() {
    return engine.CreateObject("StoreReviewManager")->AddComponent<StoreReviewManager>();
  }

  // Members are destroyed in reverse order: the engine and its components go first, while the
  // service they may still refer to exists.
  FakeReviewService service;
  Engine engine;
};

TEST_F(ReviewTest, AskedOnlyAtPositiveMultiplesOfTenAndOnlyWithAManager) {
  EXPECT_FALSE(OfferReviewAfterGameOver(10));  // no manager yet
  Manager();
  // Zero and -10 divide evenly by ten but must not ask, so the rule needs a positive count as well
  // as a multiple.
  struct Case {
    int32_t played;
    bool asks;
  } cases[] = {{0, false}, {9, false}, {10, true}, {11, false}, {20, true}, {30, true}, {-10, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.played);
    // Only the difference is compared, because the counter runs on across the cases.
    const int before = service.managers;
    EXPECT_EQ(OfferReviewAfterGameOver(c.played), c.asks);
    EXPECT_EQ(service.managers - before, c.asks ? 1 : 0);
  }
  // Two game-overs while the count stays at 10 (a quick-play match, then a season game) ask twice.
  const int before = service.managers;
  OfferReviewAfterGameOver(10);
  OfferReviewAfterGameOver(10);
  EXPECT_EQ(service.managers - before, 2);
}

TEST_F(ReviewTest, ASuccessfulRequestLaunchesWithItsTicketAFailedOneEndsSilently) {
  StoreReviewManager* m = Manager();
  LogCapture log;
  m->StartInAppReviewProcess();
  EXPECT_TRUE(log.Contains("Requesting InApp Review"));
  ASSERT_EQ(service.requests.size(), 1u);
  // The request operation is still unfinished, so running more frames must not move the routine on
  // to the launch.
  engine.RunFrames(3);
  EXPECT_TRUE(service.launches.empty());  // waits for the request flow
  service.requests[0]->Finish(ReviewErrorCode::NoError, ReviewInfo{77});
  engine.RunFrame();
  ASSERT_EQ(service.launchedTickets, (std::vector<std::uint64_t>{77}));
  ASSERT_TRUE(m->_reviewInfo);
  EXPECT_EQ(m->_reviewInfo->ticket, 77u);
  service.launches[0]->Finish(ReviewErrorCode::InternalError);  // the launch's outcome is not examined
  engine.RunFrame();
  EXPECT_FALSE(m->_reviewInfo);
  EXPECT_FALSE(m->routines().IsRunning("RequestReview"));

  // A failed request: nothing launched, nothing logged after the request line, the info
  // left as it was.
  m->_reviewInfo = ReviewInfo{5};
  // A recognisable ticket is put in first, to show that a failed request neither clears the info
  // nor replaces it.
  log.Clear();
  m->StartInAppReviewProcess();
  // Index 1 is the second request; the finished one of the first process is still at index 0.
  service.requests[1]->Finish(ReviewErrorCode::ServiceUnavailable);
  engine.RunFrames(2);
  // The one launch is that of the first process, so this second request added none.
  EXPECT_EQ(service.launches.size(), 1u);
  EXPECT_EQ(m->_reviewInfo->ticket, 5u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

// Runs the real manager and panel provider over the shipped style and pictures. Only the outgoing
// links are faked, so a click can be followed from the button to the address that would be opened.
class ReviewPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDeviceAssetTypes(db);
    const LoadReport report = db.LoadFiles(
        {"device/review_panel_style.json", "device/review/panel.json", "device/review/button.json"});
    ASSERT_TRUE(report.ok()) << report.ToString();
    style = db.Get<ReviewPanelStyle>(kReviewPanelStyleAsset);
    ASSERT_NE(style, nullptr);
    // The database hands out a const style, so a copy takes the test's store address while the
    // loaded one stays as it was for comparing texts.
    ReviewPanelStyle look = *style;
    look.storeURL = "https://store.example.com/kxgame";
    provider = std::make_unique<PanelReviewProvider>(db, look);
    provider->AttachTo(engine);
    ReviewProvider::SetCurrent(provider.get());
    AppServices::SetCurrent(&links);
    manager = engine.CreateObject("StoreReviewManager")->AddComponent<StoreReviewManager>();
    Renderer2D& renderer = Renderer2D::Of(engine);
    // A fixed resolution makes the pixel positions in the test meaningful: (240, 118) lies on the
    // vertical centre line, 17 rows above the middle of 270.
    renderer.SetResolution(480, 270);
    ui.AttachToRenderer(renderer);
    engine.CreateObject("Main Camera")->AddComponent<Camera>()->backgroundColor = {0.1f, 0.5f, 0.1f, 1.f};
  }
  void TearDown() override {
    ReviewProvider::SetCurrent(nullptr);
    AppServices::SetCurrent(nullptr);
  }
  // Texture rows count from the bottom, so y is turned over: with a height of 270, y = 5 reads row
  // 264. The height is asked for only after ReadScreen has filled the texture.
  Color32 Pixel(int x, int y) {  // (0, 0) top-left, as on screen
    Texture shot(1, 1);
    ReadScreen(Renderer2D::Of(engine).Frame(), shot);
    // When the variable is set it names the PNG to write. Each call overwrites the same file, so
    // the last frame sampled is the one that remains.
    if (const char* dump = std::getenv("KX_DUMP_SCREEN")) {
      auto png = EncodeToPNG(shot);
      std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    }
    return shot.GetPixel32(x, shot.Height() - 1 - y);
  }

  AssetDatabase db{KX_DATA_DIR};
  const ReviewPanelStyle* style = nullptr;
  std::unique_ptr<PanelReviewProvider> provider;
  NullAppServices links;
  Input input;
  // Declared before ui and driver, which are built on it and on input, and so destroyed after
  // both.
  Engine engine;
  ui::UiSystem ui{engine, input};
  ui::UiDriver driver{ui};
  StoreReviewManager* manager = nullptr;
};

TEST_F(ReviewPanelTest, ThePanelOffersTheStorePageAndClosesEitherWay) {
  ASSERT_TRUE(OfferReviewAfterGameOver(10));
  driver.Step(2);
  ASSERT_TRUE(driver.Visible("ReviewPrompt/Shade/ReviewPanel")) << driver.Dump();
  // On screen: the field behind is shaded, the panel's navy middle and gold rim show.
  const Color32 corner = Pixel(5, 5), middle = Pixel(240, 118);
  EXPECT_LT(corner.g, 70);  // 0.5 green under a 0.6 black shade
  // Half green under the shade comes to about 0.5 x 0.4 x 255 = 51. The lower bound tells a shaded
  // field from a plain black screen.
  EXPECT_GT(corner.g, 10);
  EXPECT_LT(middle.r, 80);
  EXPECT_GT(middle.b, middle.r);
  EXPECT_EQ(driver.ReadText("ReviewPrompt/Shade/ReviewPanel/Title"), style->title);
  EXPECT_EQ(driver.ReadText("ReviewPrompt/Shade/ReviewPanel/RateButton"), style->rateText);
  // A second ask while it shows puts up no second panel.
  OfferReviewAfterGameOver(20);
  driver.Step(2);
  EXPECT_EQ(engine.FindObjectsOfType<StoreReviewManager>().size(), 1u);
  ASSERT_TRUE(driver.Click("ReviewPrompt/Shade/ReviewPanel/RateButton")) << driver.error();
  driver.Step(2);
  // The address is the one SetUp put into the copied look, and a single entry shows that the two
  // asks led to one opened link.
  EXPECT_EQ(links.OpenedLinks(), (std::vector<std::string>{"https://store.example.com/kxgame"}));
  EXPECT_EQ(provider->Panel(), nullptr);
  EXPECT_FALSE(manager->routines().IsRunning("RequestReview"));
  EXPECT_FALSE(manager->_reviewInfo);

  // Asking again after the panel has closed must show a new one, so closing leaves nothing behind
  // that blocks the next prompt.
  ASSERT_TRUE(OfferReviewAfterGameOver(30));
  driver.Step(2);
  ASSERT_TRUE(driver.Click("ReviewPrompt/Shade/ReviewPanel/LaterButton")) << driver.error();
  driver.Step(2);
  EXPECT_EQ(links.OpenedLinks().size(), 1u);  // "Not now" opens nothing
  EXPECT_EQ(provider->Panel(), nullptr);
  EXPECT_FALSE(manager->routines().IsRunning("RequestReview"));
}

}  // namespace
}  // namespace kx
