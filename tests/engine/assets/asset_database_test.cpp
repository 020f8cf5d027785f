/*
 * Checks how JSON files become typed assets: fields are filled by a reader registered for each
 * type, references are resolved by name across files, and faults are gathered in a report while
 * the other files still load. Tests write their files to a temporary folder first; the fixture's
 * Load then registers the small types declared here and reads the whole folder. Tests that need
 * other readers build the database themselves. Assets are looked up in that database afterwards,
 * so it has to outlive the pointers it gives out.
 */
#include "engine/assets/asset_database.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kx {
namespace {

// Files store these as numbers, and the reader below accepts 0 to 2, so the values must stay
// without gaps and the count there must follow any change.
enum class Shade { Light = 0, Dark = 1, Random = 2 };

struct Part {
  int32_t slot = 0;
  // This also declares Widget, which is defined further down and itself holds a list of Part.
  AssetRef<class Widget> target;
};

// Serves as the base of Jump, to test that references, lookups and clones made through a base type
// still reach the derived object.
class Action : public Asset {
 public:
  int32_t power = 1;
};
class Jump : public Action {
 public:
  float height = 0;
};

// Covers the kinds of field a reader can fill. The defaults matter, because a field left out of
// the file keeps its value from here, and the tests check that.
class Widget : public Asset {
 public:
  std::string label = "default";
  int32_t count = 50;
  bool shiny = false;
  Shade shade = Shade::Light;
  std::array<float, 4> color{1, 1, 1, 1};
  std::vector<Part> parts;
  AssetRef<Widget> next;
  // A null in the file stays in the list as an empty reference, so the other entries keep their
  // positions.
  std::vector<AssetRef<Widget>> friends;
  // An entry is either the name of a shared asset or an object written in place, and both may be
  // of a derived type such as Jump.
  std::vector<AssetRef<Action>> actions;
  AssetRef<TextAsset> notes;
};

// Owns a folder with a random name and deletes it, with everything in it, when destroyed.
class TempData {
 public:
  TempData() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("kx_assets_" + std::to_string(rd()));
    std::filesystem::create_directories(root_);
  }
  ~TempData() { std::filesystem::remove_all(root_); }
  void Write(const std::string& rel, const std::string& text) const {
    // A stream does not create folders, so "sub/z.json" needs sub to be made first.
    std::filesystem::create_directories((root_ / rel).parent_path());
    // Binary mode keeps line ends as given on every platform; the text asset is compared with its
    // exact content.
    std::ofstream(root_ / rel, std::ios::binary) << text;
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// The names used in these readers decide which keys a file may have: one that no reader asks for,
// such as "colour", is reported as an unknown field. A new member therefore needs a line here
// before a test file can set it.
void RegisterTestTypes(AssetDatabase& db) {
  db.Register<Action>("Action", [](AssetReader& r, Action& a) { r.Field("power", a.power); });
  db.Register<Jump>("Jump", [](AssetReader& r, Jump& a) {
    r.Field("power", a.power);
    r.Field("height", a.height);
  });
  db.Register<Widget>("Widget", [](AssetReader& r, Widget& w) {
    r.Field("label", w.label);
    r.Field("count", w.count);
    r.Field("shiny", w.shiny);
    // 3 is the number of values, not the highest one: 2 is accepted and 3 is out of range.
    r.Enum("shade", w.shade, 3);
    r.Field("color", w.color);
    // The inner reader carries its place in the file, so a fault in the second entry is reported
    // under parts[1].
    r.List("parts", w.parts, [](AssetReader& p, Part& part) {
      p.Field("slot", part.slot);
      p.Ref("target", part.target);
    });
    // The asset named may be in a file that is read later, so a reader must not follow a reference
    // it has just read.
    r.Ref("next", w.next);
    r.RefList("friends", w.friends);
    r.RefOrInlineList("actions", w.actions);
    r.Ref("notes", w.notes);
  });
}

class AssetDatabaseTest : public ::testing::Test {
 protected:
  // Reads the files that are there at the time of the call, so write them first. Calling it again
  // replaces the database, and pointers taken from the earlier one must not be used any more.
  LoadReport Load() {
    db_ = std::make_unique<AssetDatabase>(data_.root());
    RegisterTestTypes(*db_);
    return db_->LoadAll();
  }
  // Declared before db_ and so destroyed after it: the folder outlives the database that was
  // opened on it.
  TempData data_;
  std::unique_ptr<AssetDatabase> db_;
};

TEST_F(AssetDatabaseTest, LoadsFieldsAndResolvesNamesAcrossFilesInAnyOrder) {
  // "a" refers to "z", which is read after it.
  data_.Write("a.json", R"({"type":"Widget","name":"Alpha","label":"A","count":7,"shiny":true,
    "shade":2,"color":[0.5,0,1,1],"next":"Zulu","friends":["Zulu",null,"Alpha"],
    "parts":[{"slot":3,"target":"Zulu"},{"slot":4}],"notes":"Notes",
    "actions":["Hop",{"type":"Jump","power":5,"height":2.5}]})");
  data_.Write("sub/z.json", R"({"type":"Widget","name":"Zulu"})");
  data_.Write("sub/hop.json", R"({"type":"Jump","name":"Hop","height":1})");
  // RegisterTestTypes does not mention Text, so the database must know this type by itself.
  data_.Write("notes.json", R"({"type":"Text","name":"Notes","file":"texts/notes.txt"})");
  data_.Write("texts/notes.txt", "one\ntwo\n");
  LoadReport r = Load();
  ASSERT_TRUE(r.ok()) << r.ToString();
  // Counts the four named assets; the .txt file and the Jump written inside Alpha are not counted.
  EXPECT_EQ(r.loaded, 4u);

  Widget* a = db_->Get<Widget>("Alpha");
  Widget* z = db_->Get<Widget>("Zulu");
  ASSERT_TRUE(a && z);
  EXPECT_EQ(a->type(), "Widget");
  EXPECT_EQ(a->file(), "a.json");
  EXPECT_EQ(a->label, "A");
  EXPECT_EQ(a->count, 7);
  EXPECT_TRUE(a->shiny);
  EXPECT_EQ(a->shade, Shade::Random);
  EXPECT_FLOAT_EQ(a->color[0], 0.5f);
  EXPECT_EQ(a->next.get(), z);
  ASSERT_EQ(a->friends.size(), 3u);
  EXPECT_EQ(a->friends[0].get(), z);
  EXPECT_TRUE(a->friends[1].empty());
  // Alpha names itself here, so an asset must be able to refer to itself.
  EXPECT_EQ(a->friends[2].get(), a);
  ASSERT_EQ(a->parts.size(), 2u);
  EXPECT_EQ(a->parts[0].slot, 3);
  EXPECT_EQ(a->parts[0].target.get(), z);
  EXPECT_TRUE(a->parts[1].target.empty());
  EXPECT_EQ(a->notes->text, "one\ntwo\n");

  // A named action is the one shared asset; an inline one is private and unnamed.
  ASSERT_EQ(a->actions.size(), 2u);
  // Hop is a Jump, yet a lookup through its base class finds it, and it is the same object the
  // list holds.
  EXPECT_EQ(a->actions[0].get(), db_->Get<Action>("Hop"));
  auto* inline_jump = dynamic_cast<Jump*>(a->actions[1].get());
  ASSERT_NE(inline_jump, nullptr);
  EXPECT_EQ(inline_jump->power, 5);
  EXPECT_TRUE(inline_jump->name().empty());

  // Fields left out keep the defaults.
  EXPECT_EQ(z->label, "default");
  EXPECT_EQ(z->count, 50);

  // Lookup is by type and name.
  EXPECT_EQ(db_->Find("Widget", "Alpha"), a);
  EXPECT_EQ(db_->Find("Jump", "Alpha"), nullptr);
  EXPECT_EQ(db_->Get<Action>("Alpha"), nullptr);
  EXPECT_EQ(db_->Get<Widget>("alpha"), nullptr);  // names are case-sensitive
  std::vector<Widget*> all = db_->All<Widget>();
  ASSERT_EQ(all.size(), 2u);
  // The order counts as well: Alpha comes before Zulu both by name and by file path.
  EXPECT_EQ(all[0], a);
}

TEST_F(AssetDatabaseTest, CloneKeepsTheNameAndCopiesTheValues) {
  data_.Write("w.json", R"({"type":"Widget","name":"W","count":3,"next":"W2"})");
  data_.Write("w2.json", R"({"type":"Widget","name":"W2"})");
  data_.Write("j.json", R"({"type":"Jump","name":"J","height":4})");
  ASSERT_TRUE(Load().ok());
  std::unique_ptr<Widget> copy = db_->Clone<Widget>("W");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "W");
  EXPECT_EQ(copy->type(), "Widget");
  EXPECT_EQ(copy->next.get(), db_->Get<Widget>("W2"));  // references still point at the shared assets
  copy->count = 99;
  // The copy was set to 99, so 3 here shows that the loaded asset has values of its own.
  EXPECT_EQ(db_->Get<Widget>("W")->count, 3);
  EXPECT_EQ(db_->Clone<Widget>("missing"), nullptr);

  // Cloning through a base type copies the full type.
  std::unique_ptr<Action> action = db_->Clone<Action>("J");
  // A copy cut down to Action would fail this cast and lose the height.
  auto* jump = dynamic_cast<Jump*>(action.get());
  ASSERT_NE(jump, nullptr);
  EXPECT_FLOAT_EQ(jump->height, 4);
}

// Describes one broken file and the error it must cause. The field must match exactly, and is
// empty when the fault concerns the file as a whole; the message need only contain the given text.
struct ErrorCase {
  const char* what;
  const char* file;
  const char* text;
  const char* field;
  const char* message;
};

TEST_F(AssetDatabaseTest, ErrorsNameTheFileAndTheField) {
  // 3000000000 is above the 32-bit limit of 2147483647 and must be refused, not wrapped. 1E777216
  // is too large for a double, so it already fails as malformed JSON, before "speed" could be seen
  // as an unknown field.
  const ErrorCase cases[] = {
      {"unknown type", "t.json", R"({"type":"Gadget","name":"T"})", "type", "unknown asset type 'Gadget'"},
      {"missing type", "mt.json", R"({"name":"MT"})", "type", "missing asset type"},
      {"missing name", "mn.json", R"({"type":"Widget"})", "name", "missing asset name"},
      {"unknown field", "u.json", R"({"type":"Widget","name":"U","colour":[1,1,1,1]})", "colour", "unknown field"},
      {"unknown nested field", "n.json", R"({"type":"Widget","name":"N","parts":[{},{"slt":1}]})", "parts[1].slt", "unknown field"},
      {"enum too high", "e.json", R"({"type":"Widget","name":"E","shade":3})", "shade", "enum number 3 out of range 0..2"},
      {"enum negative", "e2.json", R"({"type":"Widget","name":"E2","shade":-1})", "shade", "out of range"},
      {"wrong kind", "k.json", R"({"type":"Widget","name":"K","count":"7"})", "count", "expected a 32-bit integer"},
      {"not an integer", "k2.json", R"({"type":"Widget","name":"K2","count":2.5})", "count", "expected a 32-bit integer"},
      {"integer too large", "k3.json", R"({"type":"Widget","name":"K3","count":3000000000})", "count", "expected a 32-bit integer"},
      {"colour length", "c.json", R"({"type":"Widget","name":"C","color":[1,1,1]})", "color", "expected 4 numbers, found 3"},
      {"unresolved name", "r.json", R"({"type":"Widget","name":"R","parts":[{"target":"Nobody"}]})", "parts[0].target",
       "unresolved name 'Nobody'"},
      {"name of another type", "o.json", R"({"type":"Widget","name":"O","next":"Hop2"})", "next", "asset 'Hop2' is not a 'Widget'"},
      {"inline of unknown type", "i.json", R"({"type":"Widget","name":"I","actions":[{"type":"Fly"}]})",
       "actions[0].type", "unknown asset type 'Fly'"},
      {"inline of wrong type", "i2.json", R"({"type":"Widget","name":"I2","actions":[{"type":"Widget"}]})",
       "actions[0]", "is not a 'Action'"},
      {"path outside data", "p.json", R"({"type":"Text","name":"P","file":"../secret.txt"})", "file", "must be relative"},
      {"missing text file", "p2.json", R"({"type":"Text","name":"P2","file":"nope.txt"})", "file", "file 'nope.txt' not found"},
      {"malformed json", "m.json", R"({"type":"Widget","name":)", "", "malformed JSON"},
      {"number too large", "m2.json", R"({"type":"Widget","name":"Big","speed":1E777216})", "", "malformed JSON"},
      {"not an object", "a.json", R"([1,2])", "", "one JSON object"},
      {"duplicate name", "zz_dup.json", R"({"type":"Jump","name":"Hop2"})", "name", "duplicate Jump 'Hop2' (also in hop2.json)"},
  };
  // Two cases depend on this file: o.json refers to Hop2 as if it were a Widget, and zz_dup.json
  // repeats its name. The expected message calls hop2.json the other holder, so the duplicate's
  // file name must sort after it.
  data_.Write("hop2.json", R"({"type":"Jump","name":"Hop2"})");
  data_.Write("good.json", R"({"type":"Widget","name":"Good"})");
  for (const ErrorCase& c : cases) data_.Write(c.file, c.text);
  LoadReport r = Load();

  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto it = std::find_if(r.errors.begin(), r.errors.end(), [&](const AssetError& e) { return e.file == c.file; });
    // Has to stop the test on failure, because the iterator is used right below.
    ASSERT_NE(it, r.errors.end()) << r.ToString();
    EXPECT_EQ(it->field, c.field);
    EXPECT_NE(it->message.find(c.message), std::string::npos) << it->ToString();
  }
  // Each case was found under its own file, so equal counts mean that no file gave a second error
  // and the two good ones gave none.
  EXPECT_EQ(r.errors.size(), std::size(cases)) << r.ToString();
  // Good files still load; a broken file is left out.
  EXPECT_NE(db_->Get<Widget>("Good"), nullptr);
  // The first holder of a name stays loaded when a later file repeats it.
  EXPECT_NE(db_->Get<Jump>("Hop2"), nullptr);
  EXPECT_EQ(db_->Get<Widget>("E"), nullptr);
  EXPECT_EQ(r.loaded, 4u);  // good, hop2, and the two whose only fault is a reference
}

TEST_F(AssetDatabaseTest, QuotedValuesInErrorsAreBoundedAndDeepFilesRefused) {
  // The object around it adds one level, 61 in all and under the limit of 64, so the error must be
  // about the kind of value and not the depth.
  const std::string deep_value = std::string(60, '[') + std::string(60, ']');  // deep, yet within the limit
  data_.Write("deep_value.json", R"({"type":"Widget","name":"DV","count":)" + deep_value + "}");
  data_.Write("long_text.json", R"({"type":"Widget","name":"LT","count":")" + std::string(100000, 'x') + "\"}");
  data_.Write("too_deep.json",
              R"({"type":"Widget","name":"TD","count":)" + std::string(100000, '[') + std::string(100000, ']') + "}");
  LoadReport r = Load();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"deep_value.json", "expected a 32-bit integer, found an array"},
      {"long_text.json", "expected a 32-bit integer, found a string 'xxxx"},
      {"too_deep.json", "nested deeper than 64 levels"},
  };
  ASSERT_EQ(r.errors.size(), expected.size()) << r.ToString();
  for (const auto& [file, message] : expected) {
    auto it = std::find_if(r.errors.begin(), r.errors.end(), [&](const AssetError& e) { return e.file == file; });
    ASSERT_NE(it, r.errors.end()) << file;
    EXPECT_NE(it->message.find(message), std::string::npos) << it->message.substr(0, 200);
    // The values are up to 200000 characters long, so a message that quoted one whole would fail
    // here.
    EXPECT_LT(it->message.size(), 200u) << file;
  }
}

TEST_F(AssetDatabaseTest, MissingFilesAndFoldersAreErrors) {
  db_ = std::make_unique<AssetDatabase>(data_.root());
  // No type is registered, which does not matter, as the file cannot be read in the first place.
  LoadReport r = db_->LoadFiles({"absent.json"});
  ASSERT_EQ(r.errors.size(), 1u);
  // An error without a field prints only the file and the message; with one, the field path stands
  // between them.
  EXPECT_EQ(r.errors[0].ToString(), "absent.json: cannot read asset file");

  AssetDatabase nowhere(data_.root() / "no_such_folder");
  LoadReport r2 = nowhere.LoadAll();
  ASSERT_EQ(r2.errors.size(), 1u);
  EXPECT_NE(r2.errors[0].message.find("data folder not found"), std::string::npos);
}

TEST_F(AssetDatabaseTest, LoaderValidationFailsWithTheFieldPath) {
  db_ = std::make_unique<AssetDatabase>(data_.root());
  db_->Register<Widget>("Widget", [](AssetReader& r, Widget& w) {
    r.List("parts", w.parts, [](AssetReader& p, Part& part) {
      // Field returns false when the key is absent, which lets a reader make it required. Fail
      // takes the plain key and adds the place itself: the empty second entry gives parts[1].slot.
      if (!p.Field("slot", part.slot)) p.Fail("slot", "required");
    });
  });
  data_.Write("w.json", R"({"type":"Widget","name":"W","parts":[{"slot":1},{}]})");
  LoadReport r = db_->LoadAll();
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].ToString(), "w.json: field 'parts[1].slot': required");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

class Holder : public Asset {
 public:
  // Typed as the common base, so it can refer to an asset of any type, external ones included.
  AssetRef<Asset> state;
};

TEST_F(AssetDatabaseTest, ExternalTypesAreKeptForTheirOwnLoaderAndResolveByName) {
  db_ = std::make_unique<AssetDatabase>(data_.root());
  // There is no reader for this type: the file's JSON is kept as it is, and "anything" is not
  // reported as an unknown field.
  db_->RegisterExternal("PlayerState");
  db_->Register<Holder>("Holder", [](AssetReader& r, Holder& h) { r.Ref("state", h.state); });
  data_.Write("s.json", R"({"type":"PlayerState","name":"Run","anything":[1,{"x":2}]})");
  data_.Write("h.json", R"({"type":"Holder","name":"H","state":"Run"})");
  LoadReport r = db_->LoadAll();
  ASSERT_TRUE(r.ok()) << r.ToString();
  auto* ext = dynamic_cast<ExternalAsset*>(db_->Find("PlayerState", "Run"));
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->type(), "PlayerState");
  EXPECT_EQ((*ext->document)["anything"][1]["x"], 2);
  // The reference leads to the very object Find returned, so both ways share one document.
  EXPECT_EQ(db_->Get<Holder>("H")->state.get(), ext);
}

}  // namespace
}  // namespace kx
