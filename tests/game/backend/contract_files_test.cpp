// Contract of the per-entity file store and the title player lookup. Runs against every fixture.
#include "harness.h"

namespace kx::backend::test {
namespace {

using Files = ContractTest;

/// Initiate, PUT and finalize one file; the error of the first failing step, or none.
std::optional<Error> Upload(Player& p, const std::string& name, const std::string& bytes) {
  // The order is fixed: the PUT needs the address that the first step hands out, and finalize
  // needs the bytes. `ok` and `err` are parameters of the lambda that KX_AWAIT builds, which is
  // why they are not declared here. A failure after this step returns without an abort, so the
  // upload stays pending.
  auto init = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {name}}, ok, err));
  if (!init.ok()) return init.error;
  auto put = KX_AWAIT(Empty, *p.client, WebPut(init.value->uploadDetails.at(0).uploadUrl, bytes, ok, err));
  if (!put.ok()) return put.error;
  auto fin = KX_AWAIT(FinalizeFileUploadsResult, *p.client, FinalizeFileUploads({p.entity, {name}}, ok, err));
  if (!fin.ok()) return fin.error;
  // An empty optional converts to false, so callers write ASSERT_FALSE(Upload(...)) to demand
  // success.
  return std::nullopt;
}

/// The files of `entity` as `reader` sees them, read back through their download addresses.
std::map<std::string, std::string> ReadAll(Player& reader, const EntityKey& entity) {
  std::map<std::string, std::string> out;
  auto list = KX_AWAIT(GetFilesResult, *reader.client, GetFiles({entity}, ok, err));
  // The check on `error` covers an Outcome that holds neither value nor error, as when Await gives
  // up before any callback came.
  EXPECT_TRUE(list.ok()) << (list.error ? list.error->Report() : "");
  // The ASSERT macros return without a value and cannot be used in a function that returns a map,
  // hence EXPECT plus an explicit return.
  if (!list.ok()) return out;
  for (const auto& [name, meta] : list.value->metadata) {
    auto bytes = KX_AWAIT(std::string, *reader.client, WebGet(meta.downloadUrl, ok, err));
    EXPECT_TRUE(bytes.ok()) << name;
    if (bytes.ok()) {
      // Compares the size in the listing with the bytes that really came down, so metadata and
      // content are checked against each other.
      EXPECT_EQ(static_cast<std::int64_t>(bytes.value->size()), meta.size);
      out[name] = *bytes.value;
    }
  }
  return out;
}

TEST_P(Files, UploadsReadBackWholeByTheOwnerAndOthers) {
  Player owner = NewPlayer(*h, "owner");
  Player other = NewPlayer(*h, "other");
  EXPECT_TRUE(ReadAll(owner, owner.entity).empty());
  std::string save = R"({"team":"Zoë's ⚽ '); DROP TABLE files;--"})";
  // The length has to be given: without it the string would end at the leading zero byte and be
  // empty. The ten bytes are four escapes, a space and "bytes"; the space also ends the last hex
  // escape, which would otherwise take in the `b`.
  std::string binary("\0\x01\xff\xfe bytes", 10);
  ASSERT_FALSE(Upload(owner, "playerdata.json", save));
  ASSERT_FALSE(Upload(owner, "extra_1.bin", binary));
  // Whole maps are compared, so a missing file, an extra file or a single changed byte fails the
  // test.
  std::map<std::string, std::string> expected = {{"playerdata.json", save}, {"extra_1.bin", binary}};
  EXPECT_EQ(ReadAll(owner, owner.entity), expected);
  EXPECT_EQ(ReadAll(other, owner.entity), expected) << "profile files are readable by other players";
  // A replaced file reads back as the new bytes only.
  ASSERT_FALSE(Upload(owner, "playerdata.json", "{}"));
  EXPECT_EQ(ReadAll(other, owner.entity).at("playerdata.json"), "{}");

  // The lookup maps master ids to title player accounts; unknown ids are left out.
  auto look = KX_AWAIT(GetTitlePlayersFromMasterPlayerAccountIdsResult, *other.client,
                       GetTitlePlayersFromMasterPlayerAccountIds({{owner.playerId, "ffffffffffffffff"}, ""}, ok, err));
  ASSERT_TRUE(look.ok());
  ASSERT_EQ(look.value->titlePlayerAccounts.size(), 1u);
  EXPECT_EQ(look.value->titlePlayerAccounts.at(owner.playerId).id, owner.entity.id);
  EXPECT_EQ(look.value->titlePlayerAccounts.at(owner.playerId).type, kTitlePlayerAccount);
}

TEST_P(Files, OnePendingOperationPerEntity) {
  Player p = NewPlayer(*h, "pending");
  auto first = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {"playerdata.json"}}, ok, err));
  ASSERT_TRUE(first.ok());
  // Asks for a different name than the first call, which shows that a pending upload blocks the
  // whole entity and not just its own file.
  auto second = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {"other.json"}}, ok, err));
  // ASSERT is needed because the next line dereferences `error`, which is empty when the call
  // succeeds. Code and name are spelled out here, so a change to either one breaks the test.
  ASSERT_EQ(second.code(), 1350);
  EXPECT_EQ(second.error->name, "FileOperationPending");
  // Abort frees the entity; aborting again is harmless; the old address no longer takes bytes.
  ASSERT_TRUE(KX_AWAIT(Empty, *p.client, AbortFileUploads({p.entity, {"playerdata.json"}}, ok, err)).ok());
  ASSERT_TRUE(KX_AWAIT(Empty, *p.client, AbortFileUploads({p.entity, {"playerdata.json"}}, ok, err)).ok());
  // The clock has not been advanced, so it is the abort and not old age that ends the address.
  EXPECT_EQ(KX_AWAIT(Empty, *p.client, WebPut(first.value->uploadDetails.at(0).uploadUrl, "late", ok, err)).code(),
            Code(ErrorCode::AddressExpired));
  ASSERT_FALSE(Upload(p, "playerdata.json", "after abort"));
  EXPECT_EQ(ReadAll(p, p.entity).at("playerdata.json"), "after abort");
}

TEST_P(Files, HalfUploadsStayInvisibleAndFinalizeNeedsTheBytes) {
  Player p = NewPlayer(*h, "half");
  // Finalizes a first version, so that the read further down can tell the old content from bytes
  // that were only put.
  ASSERT_FALSE(Upload(p, "playerdata.json", "whole"));
  auto init = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {"playerdata.json"}}, ok, err));
  ASSERT_TRUE(init.ok());
  // Finalizing before the PUT is refused but does not end the upload: the same address still takes
  // the bytes in the next step.
  EXPECT_EQ(
      KX_AWAIT(FinalizeFileUploadsResult, *p.client, FinalizeFileUploads({p.entity, {"playerdata.json"}}, ok, err)).code(),
      Code(ErrorCode::UploadNotReceived));
  ASSERT_TRUE(KX_AWAIT(Empty, *p.client, WebPut(init.value->uploadDetails.at(0).uploadUrl, "half", ok, err)).ok());
  EXPECT_EQ(ReadAll(p, p.entity).at("playerdata.json"), "whole") << "put bytes show only after finalize";
  // An upload is pending and has its bytes, but for another name. Finalize goes by the names it is
  // given and does not settle for whatever is pending.
  EXPECT_EQ(KX_AWAIT(FinalizeFileUploadsResult, *p.client, FinalizeFileUploads({p.entity, {"never.json"}}, ok, err)).code(),
            Code(ErrorCode::FileNotFound));
}

TEST_P(Files, AddressesExpire) {
  Player p = NewPlayer(*h, "expiry");
  ASSERT_FALSE(Upload(p, "playerdata.json", "v1"));
  // Both addresses are fetched before time passes, so one Advance ages the download and the upload
  // address together.
  auto list = KX_AWAIT(GetFilesResult, *p.client, GetFiles({p.entity}, ok, err));
  ASSERT_TRUE(list.ok());
  auto init = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {"playerdata.json"}}, ok, err));
  ASSERT_TRUE(init.ok());
  // Moves 2.5 seconds on with a lifetime of 2, so the test does not depend on what happens exactly
  // at the limit.
  h->Advance(kAddressLifetime + 0.5);
  EXPECT_EQ(KX_AWAIT(std::string, *p.client, WebGet(list.value->metadata.at("playerdata.json").downloadUrl, ok, err)).code(),
            Code(ErrorCode::AddressExpired));
  EXPECT_EQ(KX_AWAIT(Empty, *p.client, WebPut(init.value->uploadDetails.at(0).uploadUrl, "v2", ok, err)).code(),
            Code(ErrorCode::AddressExpired));
  // An expired pending upload no longer blocks a new one.
  ASSERT_FALSE(Upload(p, "playerdata.json", "v3"));
  // Also shows that the "v2" sent to the expired address left no trace.
  EXPECT_EQ(ReadAll(p, p.entity).at("playerdata.json"), "v3");
  // Made-up addresses of the right shape are refused the same way.
  std::string forged = list.value->metadata.at("playerdata.json").downloadUrl;
  // Keeps the front of a real address and overwrites its last 64 characters, so the length stays
  // the same. The address must have at least 64 characters; with fewer, the unsigned subtraction
  // wraps round and replace throws std::out_of_range.
  forged.replace(forged.size() - 64, 64, std::string(64, 'a'));
  EXPECT_EQ(KX_AWAIT(std::string, *p.client, WebGet(forged, ok, err)).code(), Code(ErrorCode::AddressExpired));
}

TEST_P(Files, SizeCapAndFileNames) {
  Player p = NewPlayer(*h, "names");
  auto init = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {"big.bin"}}, ok, err));
  ASSERT_TRUE(init.ok());
  // The cap is 64 * 1024 = 65536 bytes, so this body of 65537 is the smallest one that must be
  // refused.
  auto big = KX_AWAIT(Empty, *p.client,
                      WebPut(init.value->uploadDetails.at(0).uploadUrl, std::string(kMaxFileBytes + 1, 'x'), ok, err));
  EXPECT_EQ(big.code(), Code(ErrorCode::FileTooLarge));
  // Exactly 65536 bytes pass, and through the same address: a refused PUT neither uses up the
  // address nor ends the upload.
  EXPECT_TRUE(KX_AWAIT(Empty, *p.client,
                       WebPut(init.value->uploadDetails.at(0).uploadUrl, std::string(kMaxFileBytes, 'x'), ok, err))
                  .ok());
  // The loop below starts uploads for the same entity and would run into this one if it stayed
  // pending.
  ASSERT_TRUE(KX_AWAIT(Empty, *p.client, AbortFileUploads({p.entity, {"big.bin"}}, ok, err)).ok());

  // Pairs each name with the code it must give, 0 meaning accepted. The two runs of 'a' mark the
  // length limit: 64 characters pass, 65 do not. The last row holds the accepted kinds of
  // character: ASCII letters, digits, dot, dash and underscore.
  const std::vector<std::pair<std::string, int>> names = {
      {"../etc/passwd", Code(ErrorCode::InvalidFileName)},
      {"a/b", Code(ErrorCode::InvalidFileName)},
      {"", Code(ErrorCode::InvalidFileName)},
      {std::string(65, 'a'), Code(ErrorCode::InvalidFileName)},
      {"name with space", Code(ErrorCode::InvalidFileName)},
      {"zoë.json", Code(ErrorCode::InvalidFileName)},
      {"x'--;.json", Code(ErrorCode::InvalidFileName)},
      {std::string(64, 'a'), 0},
      {"A-Z_a.z-09", 0},
  };
  for (const auto& [name, code] : names) {
    auto r = KX_AWAIT(InitiateFileUploadsResult, *p.client, InitiateFileUploads({p.entity, {name}}, ok, err));
    EXPECT_EQ(r.code(), code) << name;
    // Only an accepted name leaves an upload pending. Without this abort the last row would get
    // FileOperationPending instead of 0.
    if (r.ok()) {
      ASSERT_TRUE(KX_AWAIT(Empty, *p.client, AbortFileUploads({p.entity, {name}}, ok, err)).ok());
    }
  }
}

TEST_P(Files, OnlyTheOwnerWritesAndPoliciesCanDenyReads) {
  Player owner = NewPlayer(*h, "own");
  Player intruder = NewPlayer(*h, "intruder");
  ASSERT_FALSE(Upload(owner, "playerdata.json", "mine"));
  EXPECT_EQ(KX_AWAIT(InitiateFileUploadsResult, *intruder.client,
                     InitiateFileUploads({owner.entity, {"playerdata.json"}}, ok, err))
                .code(),
            Code(ErrorCode::AccessDenied));
  // The owner's upload is already finalized, so nothing is pending here; the intruder is still
  // told AccessDenied and learns nothing about the state of the upload.
  EXPECT_EQ(KX_AWAIT(FinalizeFileUploadsResult, *intruder.client,
                     FinalizeFileUploads({owner.entity, {"playerdata.json"}}, ok, err))
                .code(),
            Code(ErrorCode::AccessDenied));
  // For the owner an abort with nothing pending succeeds, so this refusal can only come from the
  // missing right.
  EXPECT_EQ(KX_AWAIT(Empty, *intruder.client, AbortFileUploads({owner.entity, {"playerdata.json"}}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));
  EXPECT_EQ(KX_AWAIT(Empty, *intruder.client, SetProfilePolicy({owner.entity, {}}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));
  EXPECT_EQ(ReadAll(owner, owner.entity).at("playerdata.json"), "mine");

  // The owner may deny reading to everyone else; he still reads his own.
  ASSERT_TRUE(
      KX_AWAIT(Empty, *owner.client, SetProfilePolicy({owner.entity, {{"*", "Read", "Deny", "*", ""}}}, ok, err)).ok());
  // The policy already stops the listing, so a denied reader gets no download addresses at all.
  EXPECT_EQ(KX_AWAIT(GetFilesResult, *intruder.client, GetFiles({owner.entity}, ok, err)).code(),
            Code(ErrorCode::AccessDenied));
  EXPECT_EQ(ReadAll(owner, owner.entity).size(), 1u);
  EXPECT_EQ(KX_AWAIT(Empty, *owner.client, SetProfilePolicy({owner.entity, {{"*", "Read", "Maybe", "*", ""}}}, ok, err)).code(),
            Code(ErrorCode::InvalidRequest));
  ASSERT_TRUE(
      KX_AWAIT(Empty, *owner.client, SetProfilePolicy({owner.entity, {{"*", "Read", "Allow", "*", ""}}}, ok, err)).ok());
  EXPECT_EQ(ReadAll(intruder, owner.entity).size(), 1u);
  // An entity that does not exist is an error, unlike an existing one without files, which gives
  // an empty listing.
  EXPECT_EQ(KX_AWAIT(GetFilesResult, *intruder.client, GetFiles({{"0000000000000000", kTitlePlayerAccount}}, ok, err)).code(),
            Code(ErrorCode::AccountNotFound));
}

// Runs each test above once per name. The name reaches SetUp through GetParam, which skips the
// PostgreSQL fixtures when there is no server.
INSTANTIATE_TEST_SUITE_P(Fixtures, Files, ::testing::Values("in_process", "http", "postgres", "two_servers"));

}  // namespace
}  // namespace kx::backend::test
