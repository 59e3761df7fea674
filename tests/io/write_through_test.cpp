// Saving through symbolic links, refusing to replace what is no regular file, and temporary files
// that never outlive a crash.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/io/lines_file.h"
#include "tests/support/temp_dir.h"

namespace orvandel {
namespace {

namespace fs = std::filesystem;
using test_support::ReadBytes;
using test_support::TempDir;
using test_support::WriteBytes;
using Names = std::set<std::string>;

// Every name in `folder`.
Names NamesIn(const std::string& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(WriteThrough, ALinkStaysAndTheFileItNamesIsReplaced) {
  TempDir dir;
  fs::create_directory(dir.File("home"));
  fs::create_directory(dir.File("store"));
  WriteBytes(dir.File("store/list.txt"), "old\r\n");
  ::chmod(dir.File("store/list.txt").c_str(), 0640);
  // Relative and absolute links, and a chain of them across folders.
  fs::create_symlink("../store/list.txt", dir.File("home/relative.txt"));
  fs::create_symlink(dir.File("store/list.txt"), dir.File("home/absolute.txt"));
  fs::create_symlink("relative.txt", dir.File("home/chain.txt"));
  const Names home = NamesIn(dir.File("home"));
  for (const char* name : {"relative.txt", "absolute.txt", "chain.txt"}) {
    SCOPED_TRACE(name);
    const std::string content = std::string("through ") + name + "\r\n";
    const WriteResult written = WriteFileReplacing(dir.File("home/") + name, content);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_TRUE(fs::is_symlink(dir.File("home/") + name));
    EXPECT_EQ(ReadBytes(dir.File("store/list.txt")), content);
    EXPECT_EQ(fs::status(dir.File("store/list.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The temporary file was made beside the target, and is gone.
    EXPECT_EQ(NamesIn(dir.File("store")), Names{"list.txt"});
    EXPECT_EQ(NamesIn(dir.File("home")), home);
  }
}

TEST(WriteThrough, ADanglingLinkGetsItsFileMade) {
  TempDir dir;
  fs::create_symlink("made.txt", dir.File("link.txt"));
  ASSERT_TRUE(WriteLinesFile(dir.File("link.txt"), {"alt.test"}).ok);
  EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadBytes(dir.File("made.txt")), "alt.test\r\n");
}

TEST(WriteThrough, WhatIsNoRegularFileIsNeverReplaced) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  fs::create_directory(dir.File("folder"));
  fs::create_symlink("fifo", dir.File("to-fifo.txt"));
  fs::create_symlink("folder", dir.File("to-folder.txt"));
  fs::create_symlink("loop.txt", dir.File("loop.txt"));
  const Names before = NamesIn(dir.path());
  for (const char* name : {"fifo", "folder", "to-fifo.txt", "to-folder.txt", "loop.txt"}) {
    SCOPED_TRACE(name);
    const WriteResult written = WriteFileReplacing(dir.File(name), "x\r\n");
    EXPECT_FALSE(written.ok);
    EXPECT_FALSE(written.error.empty());
  }
  EXPECT_EQ(NamesIn(dir.path()), before);
  EXPECT_EQ(fs::symlink_status(dir.File("fifo")).type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory(dir.File("folder")));
  EXPECT_TRUE(fs::is_symlink(dir.File("loop.txt")));
}

// Users who own nothing on this system, for links and folders of another user.
constexpr uid_t kOtherUser = 65534;
constexpr uid_t kThirdUser = 65533;

// A link at `path` to `target`, owned by `owner`.
void MakeLink(const std::string& target, const std::string& path, uid_t owner) {
  fs::create_symlink(target, path);
  ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

// A folder at `path` with `mode`, owned by `owner`.
void MakeFolder(const std::string& path, mode_t mode, uid_t owner) {
  fs::create_directory(path);
  ASSERT_EQ(::chmod(path.c_str(), mode), 0);
  ASSERT_EQ(::chown(path.c_str(), owner, static_cast<gid_t>(-1)), 0);
}

// The kernel's protected_symlinks rule, kept whatever the system's setting: in a sticky
// world-writable folder only the caller's links and the folder owner's are followed, for
// writing and for reading.
TEST(WriteThrough, AnotherUsersLinkInASharedFolderIsNeverFollowed) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "links of another user can only be made as root";
  TempDir dir;
  fs::create_directory(dir.File("store"));
  MakeFolder(dir.File("shared"), 01777, kOtherUser);        // as the temporary folder is
  MakeFolder(dir.File("open"), 0777, kOtherUser);           // world-writable, not sticky
  MakeFolder(dir.File("sticky"), 01775, kOtherUser);        // sticky, not world-writable
  MakeFolder(dir.File("root-shared"), 01777, ::geteuid());  // the caller's shared folder
  struct Case {
    std::string link;     // written to
    uid_t owner;          // of the link
    std::string refused;  // the link named in the message, or empty when it is followed
  };
  const Case cases[] = {
      {"shared/mine.txt", ::geteuid(), ""},
      {"shared/owners.txt", kOtherUser, ""},
      {"shared/others.txt", kThirdUser, "shared/others.txt"},
      {"root-shared/others.txt", kOtherUser, "root-shared/others.txt"},
      {"open/others.txt", kThirdUser, ""},
      {"sticky/others.txt", kThirdUser, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string target = dir.File("store/" + fs::path(c.link).filename().string() + "." +
                                        fs::path(c.link).parent_path().string());
    WriteBytes(target, "root's\r\n");
    MakeLink(target, dir.File(c.link), c.owner);
    const Names store = NamesIn(dir.File("store"));
    const WriteResult written = WriteLinesFile(dir.File(c.link), {"report"});
    EXPECT_TRUE(fs::is_symlink(dir.File(c.link)));
    EXPECT_EQ(NamesIn(dir.File("store")), store);
    // Nor is the file such a link names read.
    EXPECT_EQ(ReadLinesFile(dir.File(c.link)).status,
              c.refused.empty() ? ReadStatus::kOk : ReadStatus::kCannotOpen);
    if (c.refused.empty()) {
      EXPECT_TRUE(written.ok) << written.error;
      EXPECT_EQ(ReadBytes(target), "report\r\n");
      continue;
    }
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.error, dir.File(c.refused) +
                                 " is a symbolic link of another user in a sticky "
                                 "world-writable folder, which is not followed");
    EXPECT_EQ(ReadBytes(target), "root's\r\n");
  }
}

// Every link of a chain is looked at in its own folder: the caller's link to another user's link
// in a shared folder is refused at the second, and a shared folder on the way to a link is not
// what the link itself is in.
TEST(WriteThrough, EveryLinkOfAChainIsLookedAtInItsOwnFolder) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "links of another user can only be made as root";
  TempDir dir;
  fs::create_directory(dir.File("store"));
  fs::create_directory(dir.File("home"));
  MakeFolder(dir.File("shared"), 01777, kOtherUser);
  fs::create_directory(dir.File("shared/own"));  // the caller's folder inside the shared one
  WriteBytes(dir.File("store/list.txt"), "root's\r\n");
  MakeLink("../store/list.txt", dir.File("shared/others.txt"), kThirdUser);
  MakeLink("../shared/others.txt", dir.File("home/first.txt"), ::geteuid());
  MakeLink("others.txt", dir.File("shared/mine.txt"), ::geteuid());
  MakeLink("../../store/list.txt", dir.File("shared/own/theirs.txt"), kThirdUser);
  const WriteResult first = WriteLinesFile(dir.File("home/first.txt"), {"report"});
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(first.error.substr(0, first.error.find(" is ")), dir.File("home/../shared/others.txt"));
  const WriteResult mine = WriteLinesFile(dir.File("shared/mine.txt"), {"report"});
  EXPECT_FALSE(mine.ok);
  EXPECT_EQ(mine.error.substr(0, mine.error.find(" is ")), dir.File("shared/others.txt"));
  EXPECT_EQ(ReadBytes(dir.File("store/list.txt")), "root's\r\n");
  // A folder of the caller's own, even inside a shared one, is not shared.
  const WriteResult own = WriteLinesFile(dir.File("shared/own/theirs.txt"), {"report"});
  EXPECT_TRUE(own.ok) << own.error;
  EXPECT_EQ(ReadBytes(dir.File("store/list.txt")), "report\r\n");
  // What a write would leave beside the file is not looked for through a refused link either.
  WriteBytes(dir.File("store/.list.txt.tmp1"), "left over");
  RemoveLeftOverTemporaries(dir.File("shared/others.txt"));
  EXPECT_TRUE(test_support::Exists(dir.File("store/.list.txt.tmp1")));
  RemoveLeftOverTemporaries(dir.File("shared/own/theirs.txt"));
  EXPECT_FALSE(test_support::Exists(dir.File("store/.list.txt.tmp1")));
}

// A descriptor's link in /proc (as /dev/stdin redirected from a file is) names what the
// descriptor is open on, which its text does not: the system follows it, also where the file
// has no name any more.
TEST(WriteThrough, ADescriptorsLinkInProcIsReadAsTheSystemFollowsIt) {
  TempDir dir;
  WriteBytes(dir.File("list.txt"), "alt.test\r\nalt.two\r\n");
  const UniqueFd fd(::open(dir.File("list.txt").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  fs::remove(dir.File("list.txt"));
  const std::string number = std::to_string(fd.get());
  fs::create_symlink("/dev/fd/" + number, dir.File("to-fd.txt"));
  for (const std::string& path :
       {"/proc/self/fd/" + number, "/dev/fd/" + number, dir.File("to-fd.txt")}) {
    SCOPED_TRACE(path);
    const LinesRead read = ReadLinesFile(path);
    EXPECT_EQ(read.status, ReadStatus::kOk);
    EXPECT_EQ(read.lines, (std::vector<std::string>{"alt.test", "alt.two"}));
  }
}

TEST(WriteThrough, TheWayWithANamedTemporaryFileWritesAlike) {
  // Taken where files without a name cannot be made (some file systems, no /proc).
  TempDir dir;
  WriteBytes(dir.File("list.txt"), "old\r\n");
  ::chmod(dir.File("list.txt").c_str(), 0600);
  const WriteResult written =
      lines_file_internal::WriteThroughNamedTemporary(dir.File("list.txt"), "new\r\n", 0600);
  ASSERT_TRUE(written.ok) << written.error;
  EXPECT_EQ(ReadBytes(dir.File("list.txt")), "new\r\n");
  EXPECT_EQ(fs::status(dir.File("list.txt")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(NamesIn(dir.path()), Names{"list.txt"});
  EXPECT_FALSE(
      lines_file_internal::WriteThroughNamedTemporary(dir.File("no/such/list.txt"), "x", -1).ok);
}

TEST(LeftOverTemporaries, OnlyTheTemporariesOfTheFileAreRemoved) {
  TempDir dir;
  fs::create_directory(dir.File("store"));
  fs::create_symlink("store/groups.txt", dir.File("groups.txt"));
  const Names removed = {".groups.txt.tmp1", ".groups.txt.tmp18446744073709551615"};
  const Names kept = {".groups.txt.tmp", ".groups.txt.tmp12a", "groups.txt.tmp1",
                      ".test.txt.tmp1",  "groups.txt",         ".groups.txt.tmp7"};
  for (const auto& name : removed)
    WriteBytes(dir.File("store/") + name, "left over");
  for (const auto& name : kept) {
    if (name == ".groups.txt.tmp7")
      fs::create_directory(dir.File("store/") + name);  // not a file we would have made
    else
      WriteBytes(dir.File("store/") + name, "someone's");
  }
  // A name of the pattern beside the link itself is not where our temporaries go.
  WriteBytes(dir.File(".groups.txt.tmp5"), "beside the link");
  RemoveLeftOverTemporaries(dir.File("groups.txt"));
  EXPECT_EQ(NamesIn(dir.File("store")), kept);
  EXPECT_TRUE(test_support::Exists(dir.File(".groups.txt.tmp5")));
}

// A child process that saves `path` over and over until it is killed.
pid_t StartSavingForever(const std::string& path, const std::string& bytes) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (;;)
      WriteFileReplacing(path, bytes);
  }
  return pid;
}

// What the saving child has open in `folder` other than `target`: "" when nothing, else the
// text of the descriptor's link (a name, or "... (deleted)" for a file without one).
std::string OpenTemporaryOf(pid_t pid, const std::string& folder, const std::string& target) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code failed;
  for (const auto& entry : fs::directory_iterator(fds, failed)) {
    std::error_code unreadable;
    const std::string link = fs::read_symlink(entry.path(), unreadable).string();
    if (!unreadable && link.rfind(folder + "/", 0) == 0 && link != target)
      return link;
  }
  return "";
}

TEST(LeftOverTemporaries, AKillDuringASaveLeavesNothingBehind) {
  TempDir dir;
  const std::string folder = fs::canonical(dir.path()).string();
  const std::string target = folder + "/groups.txt";
  const std::string bytes(8 << 20, 'g');
  int unnamed_kills = 0;
  for (int kill = 0; kill < 3; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const pid_t child = StartSavingForever(target, bytes);
    ASSERT_GT(child, 0);
    // Stop the child in the middle of a save, while it has its temporary file open.
    std::string open_file;
    while (open_file.empty()) {
      if (OpenTemporaryOf(child, folder, target).empty())
        continue;
      ::kill(child, SIGSTOP);
      int status = 0;
      ::waitpid(child, &status, WUNTRACED);
      open_file = OpenTemporaryOf(child, folder, target);
      if (open_file.empty())
        ::kill(child, SIGCONT);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const bool unnamed =
        open_file.size() > 10 && open_file.compare(open_file.size() - 10, 10, " (deleted)") == 0;
    if (unnamed) {
      ++unnamed_kills;
    } else {
      // Killed in the instant between naming the file and renaming it: the next start finds it.
      RemoveLeftOverTemporaries(target);
    }
    const Names names = NamesIn(folder);
    EXPECT_TRUE(names == Names{} || names == Names{"groups.txt"}) << open_file;
    if (names.count("groups.txt")) {
      EXPECT_EQ(fs::file_size(target), bytes.size());
    }
  }
  // The file is written without a name: a kill while writing leaves nothing at all.
  EXPECT_GT(unnamed_kills, 0);
}

}  // namespace
}  // namespace orvandel
