// The audio manager's clips as data: the authored set loads whole, and a broken clip table
// or clip asset is a load error that names its file and field.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/game/present/audio/audio_fixture.h"

namespace kx {
namespace {

// Walks the manager's own list of field names, so a clip field added to that list is covered here
// without editing the test.
TEST(AudioClipsTest, TheAuthoredClipsFillEveryFieldOfTheManager) {
  testing::AuthoredAudio data;
  ASSERT_TRUE(data.report.ok()) << data.report.ToString();
  Engine engine;
  std::string error;
  AudioManager* audio = BuildAudioManager(*engine.CreateObject("Audio"), data.db, nullptr, &error);
  ASSERT_TRUE(audio) << error;
  for (std::string_view field : AudioManager::ClipFieldNames()) {
    const AudioClipPtr* clip = audio->ClipField(field);
    // Two conditions in one: the name must be a known field, which gives a non-null pointer, and
    // the clip that field holds must be set. The unknown name tested below gives a null pointer
    // instead.
    ASSERT_TRUE(clip && *clip) << field;
    EXPECT_GT((*clip)->Frames(), 0u) << field;
    if (field.ends_with("Music")) {
      // Loops long enough not to grate, short enough to keep the data small.
      EXPECT_GE((*clip)->Length(), 6.f) << field;
      EXPECT_LE((*clip)->Length(), 10.f) << field;
    }
  }
  EXPECT_EQ(audio->ClipField("noSuchClip"), nullptr);
  EXPECT_EQ(audio->engageClips.size(), 3u);
  EXPECT_EQ(audio->thrownPlayerClips.size(), 3u);
  // The players reach the clips by name; every name leads back to its clip.
  for (const auto* names : {&audio->EngageClips(), &audio->ThrownPlayerClips()}) {
    ASSERT_FALSE(names->empty());
    for (const std::string& n : *names) EXPECT_TRUE(audio->FindClip(n)) << n;
  }
  // The getter yields a name and FindClip must turn it back into the very same clip, not merely
  // one that sounds alike.
  EXPECT_EQ(audio->FindClip(audio->DiveClip()), audio->diveClip);
  EXPECT_EQ(audio->FindClip("no such clip"), nullptr);
  // Sources routed to their groups.
  ASSERT_TRUE(audio->genericAudioSource && audio->gameMusicAudioSource);
  // A source stores its group as an index, so the mixer is asked for the name; reordering the
  // groups does not break the test as long as the routing follows.
  EXPECT_EQ(audio->audioMixer->GroupName(audio->genericAudioSource->output.index), "SFX");
  EXPECT_EQ(audio->audioMixer->GroupName(audio->gameMusicAudioSource->output.index), "Music");
}

// A data root of one clip and a clip table naming it for every field, then broken one way.
class BrokenClipsTest : public ::testing::Test {
 protected:
  // Builds the smallest content that loads: one real wav under the name "Click" and a table that
  // uses it everywhere. Each case can then introduce exactly one fault.
  void SetUp() override {
    root = std::filesystem::temp_directory_path() / ("kx_audio_clips_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "audio");
    std::filesystem::copy_file(std::filesystem::path(KX_DATA_DIR) / "audio/clips/click.wav", root / "audio/click.wav",
                               std::filesystem::copy_options::overwrite_existing);
    clip = {{"type", "AudioClip"}, {"name", "Click"}, {"file", "audio/click.wav"}};
    table = {{"type", "AudioManagerClips"}, {"name", "Audio Manager Clips"}};
    for (std::string_view f : AudioManager::ClipFieldNames()) table[std::string(f)] = "Click";
    // These two fields take a list of names where the others take a single one.
    table["thrownPlayerClips"] = {"Click"};
    table["engageClips"] = {"Click", "Click"};
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Writes the current clip and table over the last ones and reads them with a new database, so no
  // earlier load can influence the result. The database dies on return, which is why the outcome
  // is kept in the report and in loaded.
  LoadReport Load() {
    std::ofstream(root / "audio/click.json") << clip.dump();
    std::ofstream(root / "audio/audio_manager.json") << table.dump();
    AssetDatabase db(root);
    RegisterAudioManagerAssets(db);
    LoadReport report = db.LoadAll();
    loaded = report.ok() && db.Get<AudioManagerClips>(kAudioManagerClipsAsset) != nullptr;
    return report;
  }
  std::filesystem::path root;
  nlohmann::json clip, table;
  bool loaded = false;
};

TEST_F(BrokenClipsTest, EachFaultNamesItsFileAndField) {
  // The unbroken set must load first; otherwise the errors below could come from the set-up and
  // not from the fault under test.
  ASSERT_TRUE(Load().ok());
  ASSERT_TRUE(loaded);
  struct Case {
    const char* what;
    std::function<void(nlohmann::json& clip, nlohmann::json& table)> breakIt;
    const char* file;
    const char* field;
  } cases[] = {
      {"unknown field", [](auto&, auto& t) { t["whistelClip"] = "Click"; }, "audio/audio_manager.json", "whistelClip"},
      {"field left out", [](auto&, auto& t) { t.erase("hutClip"); }, "audio/audio_manager.json", "hutClip"},
      {"empty clip name", [](auto&, auto& t) { t["winMusic"] = ""; }, "audio/audio_manager.json", "winMusic"},
      {"unknown clip", [](auto&, auto& t) { t["hikeClip"] = "Hke"; }, "audio/audio_manager.json", "hikeClip"},
      {"empty list", [](auto&, auto& t) { t["engageClips"] = nlohmann::json::array(); }, "audio/audio_manager.json", "engageClips"},
      {"missing wav", [](auto& c, auto&) { c["file"] = "audio/gone.wav"; }, "audio/click.json", "file"},
      {"not a wav", [](auto& c, auto&) { c["file"] = "audio/audio_manager.json"; }, "audio/click.json", "file"},
  };
  // The cases edit the fixture's own members, because Load writes those out. Both are restored
  // from these copies before each case, so faults do not pile up.
  const nlohmann::json goodClip = clip, goodTable = table;
  for (const Case& c : cases) {
    clip = goodClip;
    table = goodTable;
    c.breakIt(clip, table);
    const LoadReport report = Load();
    EXPECT_FALSE(loaded) << c.what;
    ASSERT_FALSE(report.errors.empty()) << c.what;
    bool named = false;
    // The file must match exactly, but the field may be part of a longer text, such as one that
    // also gives a position in a list. One matching error is enough; others may accompany it.
    for (const AssetError& e : report.errors) named |= e.file == c.file && e.field.find(c.field) != std::string::npos;
    EXPECT_TRUE(named) << c.what << ": " << report.ToString();
  }
}

}  // namespace
}  // namespace kx
