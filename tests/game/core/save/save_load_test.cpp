/*
 * Runs SaveLoad against a temporary folder, a preferences file inside it, an uploader that records
 * its calls and a clock set by the test. A test typically places a record in records, calls a save
 * or load, and then looks at the record pointers, the files in the folder, the recorded uploads
 * and the captured log. The player id and the time reach SaveLoad through callbacks, so a test
 * changes either by assigning the fixture's member between calls. Failed loads are checked both
 * for what they report and for what they leave untouched.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "engine/storage/preferences.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "game/core/save_load.h"
#include "sample_records.h"
#include "tests/engine/storage/temp_dir.h"

namespace kx {
namespace {

// Keeps the uploads in call order as pairs of file name and text, so a test can count them and
// compare one with the next.
struct RecordingUploader : CloudSaveUploader {
  std::vector<std::pair<std::string, std::string>> uploads;
  void UploadPlayerDataFile(const std::string& fileName, const std::string& dataToSave) override {
    uploads.emplace_back(fileName, dataToSave);
  }
};

// Storage of its own over records of its own: the game's are never touched.
class SaveLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callbacks capture the fixture and read its members when called, so a later change of
    // player_id or now takes effect without another Configure.
    saves.Configure({.preferences = &prefs,
                     .data_folder = dir.path(),
                     .uploader = &uploader,
                     .player_id = [this] { return player_id; },
                     .local_now = [this] { return now; }});
  }
  std::filesystem::path File(const std::string& name) const { return dir.path() / name; }

  // The order of these members matters: prefs takes its path from dir and saves refers to records,
  // so each must be built after the one it uses, and destruction runs in reverse.
  test::TempDir dir;
  Preferences prefs{dir.path() / "prefs.json"};
  RecordingUploader uploader;
  std::string player_id = "1a2B";
  // An afternoon hour, so the stamp also shows the twelve-hour form: 14:05:09 is written as
  // 2:05:09 PM.
  DateTime now = *DateTime::FromParts(2026, 12, 26, 14, 5, 9);
  SaveRecords records;
  SaveLoad saves{records};
};

TEST_F(SaveLoadTest, AnUnchangedRecordIsUploadedOnceAndAForcedSaveAlways) {
  records.current = std::make_shared<GameSave>(test::FullRecord());
  for (int i = 0; i < 2; ++i) {  // two saves within the same second
    ASSERT_TRUE(saves.SaveLocalDataFile(player_id));
    saves.SaveGameToCloud();
  }
  // Both saves stamp the same second, so the second text equals the one remembered in
  // prevJsonCloudData and is not sent.
  ASSERT_EQ(uploader.uploads.size(), 1u);
  EXPECT_EQ(uploader.uploads[0].first, "playerdata.json");
  EXPECT_EQ(uploader.uploads[0].second, GameSaveToJson(*records.current));
  EXPECT_EQ(saves.prevJsonCloudData, uploader.uploads[0].second);

  now = now.AddSeconds(1);  // the save time moves, so the text changes
  ASSERT_TRUE(saves.SaveLocalDataFile(player_id));
  saves.SaveGameToCloud();
  EXPECT_EQ(uploader.uploads.size(), 2u);
  saves.ForceSaveToCloud();
  EXPECT_EQ(uploader.uploads.size(), 3u);
  // The forced upload sends the same text as the one before it, so an unchanged record does not
  // hold it back.
  EXPECT_EQ(uploader.uploads[2].second, uploader.uploads[1].second);
}

TEST_F(SaveLoadTest, CloudTextLoadsOntoANewRecordAndIsRemembered) {
  records.current = std::make_shared<GameSave>(test::FullRecord());
  ASSERT_TRUE(saves.LoadCloudSavedGame(R"({"c": 500})"));
  GameSave expected;
  expected.c = 500;
  // Nothing of the full record that was current before remains: the load starts from a new record
  // and does not merge into the old one.
  EXPECT_EQ(*records.current, expected);
  // The text is remembered as it was received, with its space, and not as our writer would write
  // it.
  EXPECT_EQ(saves.jsonCloudData, R"({"c": 500})");
  EXPECT_EQ(saves.prevJsonCloudData, R"({"c": 500})");
  saves.SaveGameToCloud();  // the downloaded text differs from ours: one upload
  EXPECT_EQ(uploader.uploads.size(), 1u);
}

TEST_F(SaveLoadTest, MalformedCloudTextIsAReportedLoadErrorNotAMissingFile) {
  // A second pointer to the record, so the check below can tell that current is still the same
  // object and was not replaced by an equal one.
  auto before = std::make_shared<GameSave>(test::FullRecord());
  records.current = before;
  saves.prevJsonCloudData = "old";
  LogCapture log;
  std::string error;
  EXPECT_FALSE(saves.LoadCloudSavedGame(R"({"pDS": [{"p": 99}]})", &error));
  EXPECT_NE(error.find("pDS[0].p"), std::string::npos) << error;
  EXPECT_TRUE(log.Contains("cloud save cannot be read"));
  EXPECT_EQ(records.current, before);
  EXPECT_EQ(saves.prevJsonCloudData, "old");
}

TEST_F(SaveLoadTest, DeviceFileIsWrittenWholeStampedAndReadBack) {
  records.current = std::make_shared<GameSave>(test::FullRecord());
  ASSERT_TRUE(saves.SaveLocalDataFile(player_id));
  EXPECT_EQ(records.currentLocal, records.current);  // the same object
  EXPECT_EQ(records.current->sT, "12/26/2026 2:05:09 PM");
  EXPECT_TRUE(std::filesystem::exists(File("1a2B.ec")));
  // The preferences file lies in the same folder but is not there yet, because nothing has been
  // stored in it, so the save file is the one entry expected.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary left behind

  // Copied by value because the save made both pointers share one object; a pointer would follow
  // later changes to it.
  const GameSave saved = *records.current;
  saves.LoadLocalDataFile(player_id);
  ASSERT_TRUE(records.currentLocal);
  EXPECT_NE(records.currentLocal, records.current);
  EXPECT_EQ(*records.currentLocal, saved);
}

// With no current record the save creates one, stamps it and leaves it in records, so the file and
// the memory agree.
TEST_F(SaveLoadTest, SavingWithoutARecordWritesANewOne) {
  ASSERT_TRUE(saves.SaveLocalDataFile(player_id));
  ASSERT_TRUE(records.current);
  GameSave expected;
  expected.sT = "12/26/2026 2:05:09 PM";
  EXPECT_EQ(*records.current, expected);
}

TEST_F(SaveLoadTest, MissingDeviceFileLeavesTheCloudCopyOrNothing) {
  // Without a file, currentLocal takes whatever current holds, which is null here and the new
  // record further down.
  saves.LoadLocalDataFile("9999");
  EXPECT_EQ(records.currentLocal, nullptr);  // no cloud record either
  records.current = std::make_shared<GameSave>();
  saves.LoadLocalDataFile("9999");
  EXPECT_EQ(records.currentLocal, records.current);
}

TEST_F(SaveLoadTest, UnreadableDeviceFileIsLoggedKeptAndTreatedAsMissing) {
  records.current = std::make_shared<GameSave>();
  // The first 300 bytes of a real save: the file starts correctly and then breaks off.
  const std::string damaged = EncodeDeviceFile(test::FullRecord()).substr(0, 300);
  ASSERT_TRUE(WriteFileAtomically(File("1a2B.ec"), damaged));
  LogCapture log;
  saves.LoadLocalDataFile(player_id);
  EXPECT_EQ(records.currentLocal, records.current);
  EXPECT_TRUE(log.Contains("cannot be read"));
  // The next save does not overwrite it: it was moved aside first.
  ASSERT_TRUE(saves.SaveLocalDataFile(player_id));
  std::string kept;
  ASSERT_EQ(ReadWholeFile(File("1a2B.ec.unreadable"), 1 << 20, &kept), ReadStatus::Ok);
  EXPECT_EQ(kept, damaged);
  std::filesystem::create_directory(File("5555.ec"));  // a folder in the file's place
  // A folder is handled like a missing file, and currentLocal falls back to the current record.
  saves.LoadLocalDataFile("5555");
  EXPECT_EQ(records.currentLocal, records.current);
}

TEST_F(SaveLoadTest, TwoUnreadableDeviceFilesInARowAreBothKept) {
  records.current = std::make_shared<GameSave>();
  const std::string first = EncodeDeviceFile(test::FullRecord()).substr(0, 300);
  const std::string second = "not a save file at all";
  for (const std::string& damaged : {first, second}) {
    ASSERT_TRUE(WriteFileAtomically(File("1a2B.ec"), damaged));
    // Each load moves the damaged file away and frees its name for the next one. The second copy
    // gets the suffix .1, so it does not replace the first.
    saves.LoadLocalDataFile(player_id);
  }
  std::string kept;
  ASSERT_EQ(ReadWholeFile(File("1a2B.ec.unreadable"), 1 << 20, &kept), ReadStatus::Ok);
  EXPECT_EQ(kept, first);
  ASSERT_EQ(ReadWholeFile(File("1a2B.ec.unreadable.1"), 1 << 20, &kept), ReadStatus::Ok);
  EXPECT_EQ(kept, second);
}

TEST_F(SaveLoadTest, AFailedCommitOfTheDeviceOnlyRecordIsReportedToTheCaller) {
  records.localSaveData = std::make_shared<LocalSaveData>();
  // This first save succeeds and puts prefs.json on disk, which shows that the failure below comes
  // from the folder placed there.
  EXPECT_TRUE(saves.SaveOldLocalData());
  // The store's file cannot be replaced: a non-empty folder stands in its place.
  std::filesystem::remove(File("prefs.json"));
  std::filesystem::create_directories(File("prefs.json") / "inside");
  std::string error;
  LogCapture log;
  EXPECT_FALSE(saves.SaveOldLocalData(&error));
  EXPECT_NE(error.find("prefs.json"), std::string::npos) << error;
  // Configure replaces the whole setup, so the members not named here, the preferences among them,
  // go back to their defaults.
  saves.Configure({.player_id = [this] { return player_id; }});
  EXPECT_FALSE(saves.SaveOldLocalData(&error)) << "no store at all";
}

TEST_F(SaveLoadTest, EmptyIdUsesDefaultFileWithTheWarningAndUnsafeIdsAreRefused) {
  records.current = std::make_shared<GameSave>();
  {
    LogCapture log;
    ASSERT_TRUE(saves.SaveLocalDataFile(""));
    EXPECT_TRUE(log.Contains("KX: Error - incorrect UserID supplied for save file. Saving file to /default.ec"));
    EXPECT_TRUE(std::filesystem::exists(File("default.ec")));
    saves.LoadLocalDataFile("");
    EXPECT_TRUE(log.Contains("KX: Error - incorrect UserID supplied for save file. Loading file /default.ec"));
    // A different object from current shows that default.ec was really read; a missing file would
    // have made the two pointers equal.
    EXPECT_NE(records.currentLocal, records.current);
  }
  // The id becomes part of a file name, so separators and dots could lead out of the data folder.
  // The explicit length keeps the nul and the b in the last id, which a plain literal would lose.
  for (const std::string& id : std::vector<std::string>{"../x", "a/b", "..", "ab.c", "a b", std::string("a\0b", 3)}) {
    LogCapture log;
    EXPECT_FALSE(saves.SaveLocalDataFile(id)) << id;
    EXPECT_TRUE(saves.DeviceFilePath(id).empty()) << id;
    EXPECT_TRUE(log.Contains("not letters and digits"));
  }
  // This is where the id ../x would have put its file if it had been joined to the folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path().parent_path() / "x.ec"));

  saves.Configure({});  // never a file at the root of the file system
  LogCapture log;
  EXPECT_TRUE(saves.DeviceFilePath("1a2B").empty());
  EXPECT_FALSE(saves.SaveLocalDataFile("1a2B"));
  EXPECT_TRUE(log.Contains("no data folder"));
}

TEST_F(SaveLoadTest, DeviceOnlyRecordUsesDefaultAsMissingAndWritesItBack) {
  // The key is a fixed prefix followed by the player id, which gives each player a separate record
  // in the same store.
  prefs.SetString("LOCAL_PLAYER_DATA1a2B", "Default");
  saves.LoadOldLocalSavedData();
  ASSERT_TRUE(records.localSaveData);
  EXPECT_EQ(*records.localSaveData, LocalSaveData{});
  const std::string defaults = R"({"teamLocation":"Embertown","headCoachName":"Coach Ember","showWelcomeKX":true})";
  EXPECT_EQ(prefs.GetString("LOCAL_PLAYER_DATA1a2B"), defaults);
  // A second store opened on the same file sees what reached the disk, not what prefs holds in
  // memory.
  EXPECT_EQ(Preferences(prefs.File()).GetString("LOCAL_PLAYER_DATA1a2B"), defaults);  // committed

  records.localSaveData->headCoachName = "Coach Ümit";
  saves.SaveOldLocalData();
  EXPECT_EQ(saves.jsonOldLocalData, prefs.GetString("LOCAL_PLAYER_DATA1a2B"));
  // The stored text leaves out the coach, so the name returns to its default instead of keeping
  // the one set in memory above.
  prefs.SetString("LOCAL_PLAYER_DATA1a2B", R"({"showWelcomeKX": false})");
  saves.LoadOldLocalSavedData();
  EXPECT_EQ(records.localSaveData->headCoachName, "Coach Ember");
  EXPECT_FALSE(records.localSaveData->showWelcomeKX);

  // A missing key also gives the defaults, written back under this player's key only.
  player_id = "7777";
  saves.LoadOldLocalSavedData();
  EXPECT_EQ(prefs.GetString("LOCAL_PLAYER_DATA7777"), defaults);
  // The shorter text is still there after being loaded: a readable record is not rewritten with
  // the missing keys filled in.
  EXPECT_EQ(prefs.GetString("LOCAL_PLAYER_DATA1a2B"), R"({"showWelcomeKX": false})");

  prefs.SetString("LOCAL_PLAYER_DATA7777", "{broken");
  LogCapture log;
  saves.LoadOldLocalSavedData();
  EXPECT_EQ(*records.localSaveData, LocalSaveData{});
  EXPECT_TRUE(log.Contains("device-only record cannot be read"));
}

}  // namespace
}  // namespace kx
