/*
 * Drives the static JsonPrefs store against a real directory and checks the bytes on disk, the
 * values read back, the names of neighbouring files and the captured log lines. A typical test
 * sets entries, calls Save, then calls Restart, which drops the store's memory without saving, so
 * that what is read next has to come from the file. The file is read by the first operation after
 * a restart, not by Restart itself; several tests rely on this by putting a damaged or unreadable
 * file in place first and then calling Keys or a getter to trigger the load. The last test leaves
 * the store out and checks the JsonPrefsData encoder and decoder directly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "StorageTestSupport.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/JsonPrefsData.h"
#include "client/storage/PlayerPrefConstKey.h"
#include "client/storage/PrefsFileError.h"
#include "platform/os/AppIdentity.h"

namespace {

using Corvel::Application::PlayerPrefConstKey;
using Corvel::Data::JsonPrefs;
using Corvel::Data::JsonPrefsData;
using StorageTest::ReadFile;
using StorageTest::WriteFile;

// The UTF-8 byte order mark. Save writes it in front of the JSON, while loading takes files with
// or without it; a file holding the mark alone does not parse.
const std::string Bom = "\xEF\xBB\xBF";

// Sample record for the class and list accessors, with one text and one number so that both kinds
// of JSON value are nested inside a stored string.
struct CardNote {
  std::string id;
  int count = 0;
};
// Written only for nlohmann::json, as most records are: the store must accept such a type.
void to_json(nlohmann::json& j, const CardNote& n) {
  j = {{"id", n.id}, {"count", n.count}};
}
// at() throws when a member is absent, so a stored record that lacks a field fails to convert
// instead of quietly keeping the default count of 0.
void from_json(const nlohmann::json& j, CardNote& n) {
  j.at("id").get_to(n.id);
  j.at("count").get_to(n.count);
}
// EXPECT_EQ needs this for single records and for whole vectors of them.
bool operator==(const CardNote& a, const CardNote& b) {
  return a.id == b.id && a.count == b.count;
}

class JsonPrefsTest : public StorageTest::CacheDirTest {};

// The path is asked for again after each change of identity, so it has to follow the current
// names: "Acme" and "Cards" give Acme.Cards.sd.json.
TEST_F(JsonPrefsTest, FileNameIsCompanyProductAndSdJsonInTheCacheDirectory) {
  Platform::AppIdentity::SetCompanyName("Acme");
  Platform::AppIdentity::SetProductName("Cards");
  EXPECT_EQ(PrefsPath(), dir / "Acme.Cards.sd.json");
  // Writing the settings directly has to take effect just as the two setters do.
  Platform::Settings::Set("company_name", Platform::AppIdentity::DefaultCompanyName);
  Platform::Settings::Set("product_name", Platform::AppIdentity::DefaultProductName);
  EXPECT_EQ(PrefsPath(), dir / "Corvel.Corvel.sd.json");
}

TEST_F(JsonPrefsTest, SavedFileIsBomOneCompactLineAndOneLineFeed) {
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, "0123456789abcdef0123456789abcdef");
  JsonPrefs::SetString(PlayerPrefConstKey::LastLoginDate, "2026-12-23T09:05:03.007+09:00");
  JsonPrefs::SetString("FirstGacha", "already");
  JsonPrefs::Save();

  // The arrays are parallel and in order of insertion: position 0 pairs UserLogin_AccessToken with
  // the token, position 1 the login date, position 2 FirstGacha. Comparing all bytes also fixes
  // the absence of spaces and the single closing line feed.
  EXPECT_EQ(ReadFile(PrefsPath()),
            Bom + R"({"keys":["UserLogin_AccessToken","LastLoginDate","FirstGacha"],)"
                  R"("values":["0123456789abcdef0123456789abcdef","2026-12-23T09:05:03.007+09:00",)"
                  R"("already"]})"
                  "\n");
}

TEST_F(JsonPrefsTest, ValuesSurviveARestart) {
  // Mixes characters that JSON must escape with multi-byte text and a control character. The space
  // after \x01 matters: without it the "e" of "end" would be read as one more hex digit of the
  // escape.
  const std::string awkward = "quote \" backslash \\ newline \n tab \t 日本語 \x01 end";
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, "t0k3n");
  JsonPrefs::SetString("awkward", awkward);
  // The smallest 32-bit int, written as a difference because 2147483648 does not fit an int
  // literal.
  JsonPrefs::SetInt("int", -2147483647 - 1);
  JsonPrefs::SetFloat("float", 0.1f);
  JsonPrefs::SetClass("record", CardNote{"c-7", 3});
  JsonPrefs::SetList("list", std::vector<CardNote>{{"a", 1}, {"b", 2}});
  JsonPrefs::Save();
  const std::string saved = ReadFile(PrefsPath());
  // The line feed inside the awkward value has to be stored as an escape, which leaves only the
  // one that ends the file.
  EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 1);

  Restart();
  EXPECT_EQ(JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, ""), "t0k3n");
  EXPECT_EQ(JsonPrefs::GetString("awkward", ""), awkward);
  // The default of 5 differs from the stored number, so a lost entry would show as 5 and not pass
  // by chance. The float check below works the same way.
  EXPECT_EQ(JsonPrefs::GetInt("int", 5), -2147483647 - 1);
  // Exact equality is meant: the decimal text written for 0.1f must parse back to the same float.
  EXPECT_EQ(JsonPrefs::GetFloat("float", 5), 0.1f);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(JsonPrefs::GetClass("record", CardNote{}), (CardNote{"c-7", 3}));
  EXPECT_EQ(JsonPrefs::GetList("list", std::vector<CardNote>{}),
            (std::vector<CardNote>{{"a", 1}, {"b", 2}}));
  EXPECT_EQ(JsonPrefs::Keys(), (std::vector<std::string>{"UserLogin_AccessToken", "awkward", "int",
                                                         "float", "record", "list"}));
}

TEST_F(JsonPrefsTest, NoFileGivesDefaultsAndCreatesNothingUntilSave) {
  EXPECT_EQ(JsonPrefs::GetString("FirstGacha", "none"), "none");
  EXPECT_EQ(JsonPrefs::GetInt("n", 5), 5);
  EXPECT_EQ(JsonPrefs::GetFloat("f", 2.5f), 2.5f);
  EXPECT_EQ(JsonPrefs::GetClass("r", CardNote{"d", 1}), (CardNote{"d", 1}));
  EXPECT_FALSE(JsonPrefs::ContainsKey("FirstGacha"));
  // Setting and removing work in memory only, so the directory is still empty after both calls.
  JsonPrefs::SetString("FirstGacha", "already");
  JsonPrefs::Remove("FirstGacha");
  EXPECT_TRUE(FilesInDir().empty());

  // An explicit Save writes a file even for an empty store. Close differs: it makes no file when
  // nothing changed.
  JsonPrefs::Save();
  EXPECT_EQ(ReadFile(PrefsPath()), Bom + R"({"keys":[],"values":[]})"
                                         "\n");
}

TEST_F(JsonPrefsTest, EmptyKeyIsRefusedByEveryOperationButContainsKey) {
  // A valid entry present beforehand, so the last check can show that no refused call added or
  // removed anything.
  JsonPrefs::SetString("kept", "1");
  // Each call is wrapped in a lambda so that it runs inside the try block below, and its name goes
  // into the trace to tell which one failed.
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"SetString", [] { JsonPrefs::SetString("", "x"); }},
      {"GetString", [] { JsonPrefs::GetString("", "x"); }},
      {"SetInt", [] { JsonPrefs::SetInt("", 1); }},
      {"GetInt", [] { JsonPrefs::GetInt("", 1); }},
      {"SetFloat", [] { JsonPrefs::SetFloat("", 1); }},
      {"GetFloat", [] { JsonPrefs::GetFloat("", 1); }},
      {"SetClass", [] { JsonPrefs::SetClass("", CardNote{}); }},
      {"GetClass", [] { JsonPrefs::GetClass("", CardNote{}); }},
      {"SetList", [] { JsonPrefs::SetList("", std::vector<int>{1}); }},
      {"GetList", [] { JsonPrefs::GetList("", std::vector<int>{}); }},
      {"Remove", [] { JsonPrefs::Remove(""); }},
      {"GetJsonString", [] { JsonPrefs::Data().GetJsonString(""); }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    // Caught by hand and not with EXPECT_THROW, because the message is compared as well as the
    // type.
    try {
      operation();
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), "invalid key!!");
    }
  }
  // Asking about an empty key is a plain question with the answer false, where the other
  // operations throw.
  EXPECT_FALSE(JsonPrefs::ContainsKey(""));
  EXPECT_EQ(JsonPrefs::Keys(), std::vector<std::string>{"kept"});
}

TEST_F(JsonPrefsTest, TextThatIsNotUtf8IsRefusedAndTheStoreStaysSavable) {
  JsonPrefs::SetString("name", "before");
  struct Case {
    const char* what;
    std::string key;
    std::string value;
  };
  // Five bad values and one bad key. "\xE3\x81" announces three bytes but has two, "\xC0\xAF"
  // spells "/" in two bytes where one is required, "\xED\xA0\x80" would be U+D800 and
  // "\xF4\x90\x80\x80" would be U+110000. In "caf\xE9" the last byte opens a three-byte sequence
  // that does not follow.
  const Case cases[] = {
      {"lone continuation byte", "name", "\x80"},      {"cut-off sequence", "name", "abc\xE3\x81"},
      {"overlong encoding of /", "name", "\xC0\xAF"},  {"surrogate half", "name", "\xED\xA0\x80"},
      {"beyond U+10FFFF", "name", "\xF4\x90\x80\x80"}, {"Latin-1 key", "caf\xE9", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      JsonPrefs::SetString(c.key, c.value);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("not valid UTF-8"), std::string::npos) << e.what();
    }
    // Checked after each case: the refusal has to come before any change, so neither a new key nor
    // a partly replaced value may remain.
    EXPECT_EQ(JsonPrefs::Keys(), std::vector<std::string>{"name"});
    EXPECT_EQ(JsonPrefs::GetString("name", ""), "before");
  }

  const std::string token = "0123456789abcdef0123456789abcdef";
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, token);
  // A save writes all entries together, so a single bad text let in above could cost the login
  // token too. This shows that both entries still reach the file.
  JsonPrefs::Save();
  Restart();
  EXPECT_EQ(JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, ""), token);
  EXPECT_EQ(JsonPrefs::GetString("name", ""), "before");
}

TEST_F(JsonPrefsTest, NumbersUseInvariantTextAndUnparsableTextReadsAsZero) {
  JsonPrefs::SetInt("i", -42);
  JsonPrefs::SetFloat("f", 1234.5f);
  JsonPrefs::SetFloat("tiny", 1e-20f);
  // Numbers are kept as text, so GetString shows exactly what SetInt and SetFloat stored.
  EXPECT_EQ(JsonPrefs::GetString("i", ""), "-42");
  EXPECT_EQ(JsonPrefs::GetString("f", ""), "1234.5");
  // Only the value is compared here, which leaves the store free to choose the notation for very
  // small numbers.
  EXPECT_EQ(JsonPrefs::GetFloat("tiny", 0), 1e-20f);

  struct Case {
    const char* text;
    int asInt;
    float asFloat;
  };
  // The whole text must be a number, apart from blanks around it and one leading sign. So "1.5"
  // reads as int 0 and not 1, "12abc" gives 0 and not 12, and a comma is no decimal point.
  // "99999999999" is too large for int and gives 0, not the nearest limit, yet is fine as a float;
  // an exponent, as in "2e3", counts for floats only.
  const Case cases[] = {
      {"abc", 0, 0},   {"12", 12, 12},   {" 7 ", 7, 7},
      {"+3", 3, 3},    {"-8", -8, -8},   {"1.5", 0, 1.5f},
      {"12abc", 0, 0}, {"", 0, 0},       {"99999999999", 0, 99999999999.0f},
      {"1,5", 0, 0},   {"2e3", 0, 2000}, {"+-3", 0, 0},
      {"+", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    JsonPrefs::SetString("n", c.text);
    // The key exists, so the default of 5 must not appear even for text that does not parse. It is
    // returned only when the key is absent, as the check after the loop shows.
    EXPECT_EQ(JsonPrefs::GetInt("n", 5), c.asInt);
    EXPECT_EQ(JsonPrefs::GetFloat("n", 5), c.asFloat);
  }
  EXPECT_EQ(JsonPrefs::GetInt("absent", 5), 5);
}

TEST_F(JsonPrefsTest, SetListStoresOneObjectWithTargetArray) {
  JsonPrefs::SetList("cards", std::vector<CardNote>{{"x", 1}, {"y", 2}});
  JsonPrefs::Save();
  Restart();
  // Both sides are parsed before comparing, so the order of members within a record does not
  // matter.
  const nlohmann::json stored = nlohmann::json::parse(JsonPrefs::GetString("cards", ""));
  EXPECT_EQ(stored,
            nlohmann::json::parse(R"({"target":[{"id":"x","count":1},{"id":"y","count":2}]})"));
  // In the file the record is escaped JSON text inside "values".
  EXPECT_NE(ReadFile(PrefsPath()).find(R"("{\"target\":[{)"), std::string::npos);
}

TEST_F(JsonPrefsTest, ClearWithoutSaveLeavesTheFileAsItWas) {
  JsonPrefs::SetString("a", "1");
  JsonPrefs::SetString("b", "2");
  JsonPrefs::Save();
  const std::string before = ReadFile(PrefsPath());
  // Clear empties the memory alone; the file changes only with a later Save or Close.
  JsonPrefs::Clear();
  EXPECT_TRUE(JsonPrefs::Keys().empty());
  // Drops the cleared state unsaved, so the next Keys call loads both entries from the untouched
  // file.
  Restart();
  EXPECT_EQ(ReadFile(PrefsPath()), before);
  EXPECT_EQ(JsonPrefs::Keys(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(JsonPrefsTest, FilesThatLoad) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // Pairs are formed by position up to the shorter array: with keys a, b, c and values 1, 2 the
  // key c is dropped, and with keys a, b and values 1, 2, 3 the 3 is dropped. Layout, member
  // order, a different line ending and unknown members such as "x" do not matter.
  const std::vector<Case> cases = {
      {"with mark",
       Bom + R"({"keys":["a"],"values":["1"]})"
             "\n",
       {{"a", "1"}}},
      {"without mark", R"({"keys":["a"],"values":["1"]})", {{"a", "1"}}},
      {"three keys, two values",
       R"({"keys":["a","b","c"],"values":["1","2"]})",
       {{"a", "1"}, {"b", "2"}}},
      {"two keys, three values",
       R"({"keys":["a","b"],"values":["1","2","3"]})",
       {{"a", "1"}, {"b", "2"}}},
      {"pretty, other member",
       "{\n  \"values\": [\"v\"],\n  \"keys\": [\"k\"], \"x\": 1\n}\r\n",
       {{"k", "v"}}},
      {"empty arrays", R"({"keys":[],"values":[]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(PrefsPath(), c.content);
    Restart();
    std::vector<std::pair<std::string, std::string>> loaded;
    // The first Keys call after Restart is what loads the file. Collecting in its order makes the
    // comparison cover order as well as content.
    for (const std::string& key : JsonPrefs::Keys())
      loaded.emplace_back(key, JsonPrefs::GetString(key, ""));
    EXPECT_EQ(loaded, c.entries);
    EXPECT_EQ(FilesInDir().size(), 1u) << "nothing moved aside";
  }
  EXPECT_TRUE(logLines.empty());
}

TEST_F(JsonPrefsTest, AFileThatDoesNotParseIsMovedAsideAndTheStoreStartsEmpty) {
  // Stands for a login token inside a damaged file; the log check below looks for its first eight
  // characters, so that even a partial quotation is caught.
  const std::string secret = "feedfacefeedfacefeedfacefeedface";
  // Each of these has to be treated as damage. Unequal array lengths load, but a repeated key does
  // not, nor does a key or value that is not a string. In the bad UTF-8 case \xC3 needs a
  // continuation byte and \x28 is not one.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty file", ""},
      {"only the mark", Bom},
      {"duplicate key", R"({"keys":["a","a"],"values":["1","2"]})"},
      {"cut off in the token", R"({"keys":["UserLogin_AccessToken"],"values":[")" + secret},
      {"not an object", R"(["keys","values"])"},
      {"number key", R"({"keys":[1],"values":["1"]})"},
      {"number value", R"({"keys":["a"],"values":[1]})"},
      {"no values", R"({"keys":["a"]})"},
      {"trailing garbage", R"({"keys":[],"values":[]}x)"},
      {"bad UTF-8", "{\"keys\":[\"\xC3\x28\"],\"values\":[\"1\"]}"},
      {"a directory", ""},
      {"a FIFO", ""},
  };
  // A fixed local time makes the new file name predictable: 23 December 2026, 09:05:03 becomes
  // 20261223-090503.
  Platform::LocalClock::Set(Platform::LocalDateTime::FromLocal(2026, 12, 23, 9, 5, 3, 0, 540));
  for (const auto& [name, content] : cases) {
    SCOPED_TRACE(name);
    // The clock stands still, so a moved file left from the previous case would occupy the
    // expected name and push this one to a numbered name.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    logLines.clear();
    // Compared as string_view because name is a plain char pointer, and == on pointers would
    // compare addresses.
    const bool isDirectory = std::string_view(name) == "a directory";
    const bool isFifo = std::string_view(name) == "a FIFO";
    if (isDirectory) {
      std::filesystem::create_directory(PrefsPath());
    } else if (isFifo) {
      // Opening it for reading would wait for a writer for ever.
      ASSERT_EQ(::mkfifo(PrefsPath().c_str(), 0600), 0);
    } else {
      WriteFile(PrefsPath(), content);
    }
    Restart();

    // This call triggers the load and with it the move, so it must come before the checks on the
    // directory and the log.
    EXPECT_TRUE(JsonPrefs::Keys().empty());
    EXPECT_FALSE(std::filesystem::exists(PrefsPath()));
    const std::filesystem::path aside = PrefsPath().string() + ".corrupt-20261223-090503.json";
    ASSERT_TRUE(std::filesystem::exists(aside));
    // Only regular files have content to compare; reading the moved FIFO here would block the
    // test.
    if (!isDirectory && !isFifo) {
      EXPECT_EQ(ReadFile(aside), content) << "kept byte for byte";
    }
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0].kind, Platform::LogKind::Warning);
    // The warning has to name the new file, so that a user can find the old data.
    EXPECT_NE(logLines[0].message.find(aside.filename().string()), std::string::npos);
    EXPECT_EQ(logLines[0].message.find("feedface"), std::string::npos) << "never the content";

    // After the move the store must work normally: the fresh file is written under the ordinary
    // name and loads again.
    JsonPrefs::SetString("a", "fresh");
    JsonPrefs::Save();
    Restart();
    EXPECT_EQ(JsonPrefs::GetString("a", ""), "fresh");
  }
}

TEST_F(JsonPrefsTest, ASecondCorruptFileInTheSameSecondGetsItsOwnName) {
  Platform::LocalClock::Set(Platform::LocalDateTime::FromLocal(2026, 1, 2, 3, 4, 5, 0, 0));
  WriteFile(PrefsPath(), "first");
  Restart();
  // Called for its effect alone: it loads the file and moves it aside, which has to happen before
  // the next WriteFile reuses the path.
  JsonPrefs::Keys();
  WriteFile(PrefsPath(), "second");
  Restart();
  JsonPrefs::Keys();
  const std::string stem = PrefsPath().string() + ".corrupt-20260102-030405";
  EXPECT_EQ(ReadFile(stem + ".json"), "first");
  // The clock has not moved, so the plain name is taken and the second file gets "-2"; the first
  // keeps its content.
  EXPECT_EQ(ReadFile(stem + "-2.json"), "second");
}

TEST_F(JsonPrefsTest, OnlyTheThreeNewestMovedAsideFilesAreKept) {
  // Older than the files made below, but under another application's prefix, so the clean-up must
  // leave it alone.
  const std::string unrelated = "Other.App.sd.json.corrupt-20200101-000000.json";
  WriteFile(dir / unrelated, "another app's");
  struct Step {
    Platform::LocalDateTime at;
    std::vector<std::string> kept;  // stamps of the moved-aside files afterwards
  };
  using Platform::LocalDateTime;
  // The steps build on one another, as the directory is not emptied between them. At the fourth
  // there are four files and the oldest, 20260102-030405, goes. At the fifth 20260102-030405-2
  // goes, although the file just moved has the earliest stamp.
  const Step steps[] = {
      {LocalDateTime::FromLocal(2026, 1, 2, 3, 4, 5, 0, 0), {"20260102-030405"}},
      {LocalDateTime::FromLocal(2026, 1, 2, 3, 4, 5, 0, 0),
       {"20260102-030405", "20260102-030405-2"}},
      {LocalDateTime::FromLocal(2026, 1, 2, 3, 4, 6, 0, 0),
       {"20260102-030405", "20260102-030405-2", "20260102-030406"}},
      {LocalDateTime::FromLocal(2026, 1, 3, 0, 0, 0, 0, 0),
       {"20260102-030405-2", "20260102-030406", "20260103-000000"}},
      // The clock set back: the file just moved stays, with the two newest of the others.
      {LocalDateTime::FromLocal(2025, 12, 31, 0, 0, 0, 0, 0),
       {"20251231-000000", "20260102-030406", "20260103-000000"}},
  };
  const std::string prefix = PrefsPath().filename().string() + ".corrupt-";
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(++n);
    Platform::LocalClock::Set(step.at);
    WriteFile(PrefsPath(), "damaged " + std::to_string(n));
    Restart();
    JsonPrefs::Keys();
    std::vector<std::string> kept;
    for (const auto& path : FilesInDir()) {
      const std::string name = path.filename().string();
      // Cuts out the stamp between the prefix and ".json", whose length is the 5 in the
      // expression.
      if (name.starts_with(prefix))
        kept.push_back(name.substr(prefix.size(), name.size() - prefix.size() - 5));
    }
    // Sorted as text, which puts 20260102-030405 before 20260102-030405-2, the order used in the
    // expected lists.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, step.kept);
    EXPECT_TRUE(std::filesystem::exists(dir / unrelated));
  }
}

// A read that fails for real with an I/O error (EIO): reading /proc/self/mem from offset 0 asks
// for the page at address 0, which is never mapped. While the fault lasts the preference file's
// name leads there through a symbolic link. (An exhausted open-file limit gives EMFILE as
// well, but the sanitizer build then cannot check an exception's type: that takes a pipe.)
TEST_F(JsonPrefsTest, AFileThatCannotBeReadStaysAndIsReadAgainUntilTheFaultIsGone) {
  const std::string token = "feedfacefeedfacefeedfacefeedface";
  JsonPrefs::SetString(PlayerPrefConstKey::AccessToken, token);
  JsonPrefs::Save();
  const std::string saved = ReadFile(PrefsPath());
  // Whichever operation comes first has to load the file, so a getter, a query and a setter are
  // each tried in that place.
  const std::vector<std::pair<const char*, std::function<void()>>> firstOperations = {
      {"GetString", [] { JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, ""); }},
      {"ContainsKey", [] { JsonPrefs::ContainsKey(PlayerPrefConstKey::AccessToken); }},
      {"SetString", [] { JsonPrefs::SetString("FirstGacha", "already"); }},
  };
  for (const auto& [name, operation] : firstOperations) {
    SCOPED_TRACE(name);
    // Memory is dropped before the link is put in place, so the operation under test has to read
    // through it.
    Restart();
    std::filesystem::remove(PrefsPath());
    std::filesystem::create_symlink("/proc/self/mem", PrefsPath());
    // The second attempt matters most: if a failed load left the store marked as loaded, it would
    // find an empty store and raise no error.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      std::string error;
      try {
        operation();
        ADD_FAILURE() << "no error";
      } catch (const Corvel::Data::PrefsFileError& e) {
        error = e.what();
        EXPECT_EQ(e.GetOperation(), Corvel::Data::PrefsFileError::Operation::Read);
      }
      EXPECT_NE(error.find(PrefsPath().string()), std::string::npos) << error;
      EXPECT_NE(error.find("Input/output error"), std::string::npos) << error;
      EXPECT_NE(error.find("read again"), std::string::npos) << error;
      // Unlike a file that does not parse, an unreadable one may be intact, so it keeps its name.
      EXPECT_EQ(FilesInDir(), std::vector<std::filesystem::path>{PrefsPath()}) << "none moved";
      EXPECT_TRUE(std::filesystem::is_symlink(PrefsPath()));
    }

    // The link goes first, since writing to the path would otherwise follow it.
    std::filesystem::remove(PrefsPath());
    WriteFile(PrefsPath(), saved);
    // No Restart comes before this: the same running store has to recover by reading again.
    EXPECT_EQ(JsonPrefs::GetString(PlayerPrefConstKey::AccessToken, ""), token);
    EXPECT_FALSE(JsonPrefs::ContainsKey("FirstGacha")) << "the failed operation changed nothing";
  }
  EXPECT_TRUE(logLines.empty()) << AllLogText();
}

TEST_F(JsonPrefsTest, AFailedSaveKeepsTheOldFileAndTheMemory) {
  JsonPrefs::SetString("a", "old");
  JsonPrefs::Save();
  const std::string before = ReadFile(PrefsPath());

  JsonPrefs::SetString("a", std::string(4096, 'n'));
  {
    // The new value alone takes 4096 bytes, so the write fails part way. The limit ends with this
    // block, which lets the later Save succeed.
    StorageTest::FileSizeLimit limit(1024);
    try {
      JsonPrefs::Save();
      ADD_FAILURE() << "the save should fail";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(PrefsPath().string()), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("disk space"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadFile(PrefsPath()), before);
  EXPECT_EQ(FilesInDir().size(), 1u) << "no temporary file left behind";
  // Memory keeps the new value while the file keeps the old one, so repeating the Save is enough
  // once there is room.
  EXPECT_EQ(JsonPrefs::GetString("a", ""), std::string(4096, 'n'));

  JsonPrefs::Save();
  Restart();
  EXPECT_EQ(JsonPrefs::GetString("a", ""), std::string(4096, 'n'));
}

TEST_F(JsonPrefsTest, CloseSavesWhatWasNotSaved) {
  JsonPrefs::SetString("late", "1");
  // Close has to write the entry itself, as no Save comes before it, and the store must still
  // answer afterwards.
  JsonPrefs::Close();
  EXPECT_EQ(JsonPrefs::GetString("late", ""), "1");
}

TEST_F(JsonPrefsTest, TheSaveAtExitRewritesTheFileOnlyWhenSomethingChanged) {
  // Not the form the store writes, so any rewrite shows in the bytes.
  const std::string onDisk = "{\n  \"keys\": [\"a\", \"b\"],\n  \"values\": [\"1\", \"2\"]\n}\n";
  struct Case {
    const char* what;
    std::function<void()> use;
    bool rewritten;
  };
  // What counts is the content compared with the loaded state, not whether a setter ran. Adding c
  // and removing it again ends at a=1, b=2, so the file stays as it was.
  const Case cases[] = {
      {"only read", [] { JsonPrefs::Keys(), JsonPrefs::GetString("a", ""); }, false},
      {"set to the value it had", [] { JsonPrefs::SetString("a", "1"); }, false},
      {"added and removed again",
       [] {
         JsonPrefs::SetString("c", "3");
         JsonPrefs::Remove("c");
       },
       false},
      {"changed", [] { JsonPrefs::SetString("a", "9"); }, true},
      {"added", [] { JsonPrefs::SetString("c", "3"); }, true},
      {"removed", [] { JsonPrefs::Remove("b"); }, true},
      {"cleared", [] { JsonPrefs::Clear(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(PrefsPath(), onDisk);
    Restart();
    c.use();
    JsonPrefs::Close();
    if (c.rewritten) {
      EXPECT_NE(ReadFile(PrefsPath()), onDisk);
    } else {
      EXPECT_EQ(ReadFile(PrefsPath()), onDisk);
    }
  }

  // With no file and nothing but a read, Close has nothing to write and must not create one.
  std::filesystem::remove(PrefsPath());
  Restart();
  EXPECT_EQ(JsonPrefs::GetString("a", "none"), "none");
  JsonPrefs::Close();
  EXPECT_TRUE(FilesInDir().empty()) << "no file made for an empty store that never changed";
  EXPECT_TRUE(logLines.empty()) << AllLogText();
}

TEST(JsonPrefsDataCodec, EncodeAndDecodeAreInverse) {
  JsonPrefsData::Dictionary dictionary;
  // Inserted out of alphabetical order on purpose; encoding the decoded dictionary again must give
  // the same bytes, so a change of order would show.
  dictionary["z"] = "1";
  dictionary["a"] = "{\"nested\":\"json\"}";
  dictionary["日本"] = "";
  const std::string bytes = JsonPrefsData::Encode(dictionary);
  EXPECT_EQ(JsonPrefsData::Decode(bytes), dictionary);
  EXPECT_EQ(JsonPrefsData::Encode(JsonPrefsData::Decode(bytes)), bytes);
}

}  // namespace
