// The fuzz driver keeps what it finds: an input that kills the target is saved into the
// corpus folder, and replaying that folder then fails on it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// Runs the planted-fault target with the arguments; returns its wait status.
int runDriver(std::vector<std::string> args, const std::string& log) {
  std::string program = VYR_PLANTED_FAULT;
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

std::vector<fs::path> crashFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind("crash-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(FuzzDriver, SavesTheCrashingInputAndTheReplayFailsOnIt) {
  const vyr::support::TempDir dir("vyr-fuzz-driver");
  const fs::path corpus = dir / "corpus";
  fs::create_directory(corpus);
  std::ofstream(corpus / "harmless", std::ios::binary) << "no fault here";
  const std::string log = dir.file("log");

  // Replaying the harmless corpus passes.
  const int clean = runDriver({"--replay", corpus.string()}, log);
  ASSERT_TRUE(WIFEXITED(clean) && WEXITSTATUS(clean) == 0);

  // Fuzzing finds the fault (one random input in 256 starts with 'X') and dies of it.
  const int fuzzed = runDriver({"--corpus", corpus.string(), "--seconds", "60", "--seed", "1"}, log);
  ASSERT_FALSE(WIFEXITED(fuzzed) && WEXITSTATUS(fuzzed) == 0) << "the planted fault was not found";
  const std::vector<fs::path> saved = crashFiles(corpus);
  ASSERT_EQ(saved.size(), 1u);
  std::ifstream in(saved[0], std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(input.empty());
  EXPECT_EQ(input[0], 'X');

  // The replay of the corpus now fails, naming the file.
  const int replayed = runDriver({"--replay", corpus.string()}, log);
  EXPECT_FALSE(WIFEXITED(replayed) && WEXITSTATUS(replayed) == 0);
  std::ifstream logIn(log);
  const std::string text((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("replay: " + saved[0].string()), std::string::npos) << text;
}

}  // namespace
