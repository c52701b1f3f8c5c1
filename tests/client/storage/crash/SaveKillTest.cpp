// A child process saves the preference file in a loop and is killed with SIGKILL at random
// moments; after every kill the file must load as one complete state, never a torn one.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>

#include "../StorageTestSupport.h"
#include "client/storage/JsonPrefs.h"
#include "client/storage/JsonPrefsData.h"

namespace {

using Corvel::Data::JsonPrefs;
using Corvel::Data::JsonPrefsData;

// A state is complete when every entry matches the counter; a big entry makes each write long
// enough for kills to land inside it.
std::string BlobFor(int counter) {
  return std::string(200000, static_cast<char>('a' + counter % 26));
}

[[noreturn]] void SaveForever(int reportFd) {
  JsonPrefs::Discard();
  int counter = JsonPrefs::GetInt("counter", 0);
  for (;;) {
    ++counter;
    JsonPrefs::SetString("blob", BlobFor(counter));
    JsonPrefs::SetInt("counter", counter);
    JsonPrefs::SetInt("check", counter * 7);
    JsonPrefs::Save();
    char done = 1;
    if (::write(reportFd, &done, 1) != 1) ::_exit(3);
  }
}

class SaveKillTest : public StorageTest::CacheDirTest {};

TEST_F(SaveKillTest, EveryKillLeavesACompleteEarlierOrLaterState) {
  constexpr int Kills = 200;
  std::mt19937 random(20261223);
  std::uniform_int_distribution<int> yields(0, 4000);
  std::uniform_int_distribution<int> savesBeforeKill(0, 2);
  int lastCounter = 0;
  int tornOrLost = 0;

  for (int kill = 0; kill < Kills; ++kill) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    JsonPrefs::Discard();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      SaveForever(pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Wait for at least one completed save (so the file exists), then let the child run a
    // random while into a later save before killing it.
    const int waitSaves = 1 + savesBeforeKill(random);
    char byte;
    for (int i = 0; i < waitSaves; ++i) ASSERT_EQ(::read(pipeFds[0], &byte, 1), 1);
    for (int i = yields(random); i > 0; --i) ::sched_yield();
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child ended by itself with status " << status;
    ::close(pipeFds[0]);

    JsonPrefsData loaded;
    const int counter = loaded.GetInt("counter", -1);
    if (counter < lastCounter || loaded.GetInt("check", -1) != counter * 7 ||
        loaded.GetString("blob", "") != BlobFor(counter)) {
      ++tornOrLost;
      ADD_FAILURE() << "kill " << kill << ": counter " << counter << " after " << lastCounter;
    }
    lastCounter = counter;
    ASSERT_TRUE(logLines.empty()) << "a file was moved aside as unreadable: " << AllLogText();
  }
  EXPECT_EQ(tornOrLost, 0);
  EXPECT_GE(lastCounter, Kills);

  int leftovers = 0;
  for (const auto& path : FilesInDir()) {
    if (path.filename().string().find(".tmp.") != std::string::npos) ++leftovers;
  }
  RecordProperty("saves", lastCounter);
  RecordProperty("temporary_files_left_by_kills", leftovers);
  std::printf("%d kills, %d saves completed, %d temporary files left by kills\n", Kills,
              lastCounter, leftovers);
}

TEST_F(SaveKillTest, ANormalExitSavesWhatWasNotSaved) {
  JsonPrefs::Discard();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    JsonPrefs::SetString("unsaved", "kept at exit");
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  JsonPrefsData loaded;
  EXPECT_EQ(loaded.GetString("unsaved", ""), "kept at exit");
}

}  // namespace
