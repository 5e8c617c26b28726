// A mod is a stranger's folder: a merge reads nothing of it through a link
// that leads out of it, opens no special file, refuses (by name) what it
// cannot read whole, makes nothing it writes readable by more people than
// its source, and a merge that was stopped leaves nothing that the next one
// does not remove or name.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <functional>

#include "support.h"
#include "support/forwarding_ops.h"

namespace ce::test {
namespace {

constexpr const char* kSecret = "-----BEGIN PRIVATE KEY----- of the user, never to be copied\n";

unsigned mode_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
}

// Every file under `root` as it is (links not followed): name -> bytes.
std::map<std::string, std::string> files_as_they_are(const fs::path& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && !it->is_symlink())
            files[fs::relative(it->path(), root).string()] = read_file(it->path());
    return files;
}

// A BASE with two portraits, a MOD made from it, and a folder of the user's
// outside both whose files no merge may copy.
class ModDefence : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(base());
        write_fixture_folder(base());
        write_file(fs::path(base()) / "Pic/5.jpg", "the base's portrait 5");
        write_file(fs::path(base()) / "Pic/6.jpg", "the base's portrait 6");
        for (const auto& [name, bytes] : snapshot(base())) write_file(fs::path(mod()) / name, bytes);
        write_file(outside() / "secret.key", kSecret);
        fs::permissions(outside() / "secret.key", fs::perms::owner_read | fs::perms::owner_write);
        write_file(outside() / "etc/shadow", kSecret);
        write_file(outside() / "etc/5.jpg", kSecret);
        for (const auto& [name, bytes] : snapshot(fs::path(base()) / "Eng"))
            write_file(outside() / "Eng" / name, std::string(kSecret) + bytes);
        fs::create_directories(fs::path(out()).parent_path());
    }
    std::string base() const { return top / "base"; }
    std::string mod() const { return top / "mod"; }
    std::string out() const { return top / "outs/out"; }
    fs::path outside() const { return top.path() / "outside"; }
    ToolRun merge(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"merge", base(), mod(), "-o", out()};
        args.insert(args.end(), more.begin(), more.end());
        return run_tool(args);
    }
    // Nothing of the outside folder anywhere but there, and the outside as it was.
    void expect_nothing_copied(const std::map<std::string, std::string>& outside_before) {
        for (const auto& [name, bytes] : files_as_they_are(top.path()))
            if (!name.starts_with("outside/")) {
                EXPECT_EQ(bytes.find("PRIVATE KEY"), std::string::npos) << name;
            }
        EXPECT_EQ(files_as_they_are(outside()), outside_before);
    }

    TempDir top{"mod-defence"};
};

// What a mod may hold to reach outside itself, and the name the merge refuses.
struct Reach {
    const char* what;
    const char* named;  // the mod's file the refusal names
    void (*make)(const fs::path& mod, const fs::path& outside);
};

void replace_with_link(const fs::path& at, const fs::path& to) {
    fs::remove_all(at);
    fs::create_directories(at.parent_path());
    fs::create_symlink(to, at);
}

const Reach kReaches[] = {
    {"Pic an absolute link to a folder outside", "mod/Pic",
     [](const fs::path& m, const fs::path& o) { replace_with_link(m / "Pic", o / "etc"); }},
    {"Pic a relative link out", "mod/Pic",
     [](const fs::path& m, const fs::path&) { replace_with_link(m / "Pic", "../outside/etc"); }},
    {"a portrait an absolute link to a private key", "mod/Pic/5.jpg",
     [](const fs::path& m, const fs::path& o) { replace_with_link(m / "Pic/5.jpg", o / "secret.key"); }},
    {"a new portrait a relative link that climbs out", "mod/Pic/9.jpg",
     [](const fs::path& m, const fs::path&) { replace_with_link(m / "Pic/9.jpg", "../../outside/secret.key"); }},
    {"links inside that end outside", "mod/Pic/9.jpg",
     [](const fs::path& m, const fs::path&) {
         replace_with_link(m / "Pic/9.jpg", "a.jpg");
         replace_with_link(m / "Pic/a.jpg", "../Eng/b");
         replace_with_link(m / "Eng/b", "../../outside/secret.key");
     }},
    {"a link that climbs back in and out again", "mod/Pic/9.jpg",
     [](const fs::path& m, const fs::path&) { replace_with_link(m / "Pic/9.jpg", "../Pic/../../outside/secret.key"); }},
    {"a language file an absolute link out", "mod/Eng/Common.txt",
     [](const fs::path& m, const fs::path& o) { replace_with_link(m / "Eng/Common.txt", o / "secret.key"); }},
    {"the language folder a link out", "mod/Eng/",
     [](const fs::path& m, const fs::path& o) { replace_with_link(m / "Eng", o / "Eng"); }},
    {"the other language's file a link out", "mod/Rus/Ability.txt",
     [](const fs::path& m, const fs::path& o) { replace_with_link(m / "Rus/Ability.txt", o / "secret.key"); }},
    {"a data file a link out", "mod/Ammo.vrh",
     [](const fs::path& m, const fs::path& o) {
         fs::copy_file(m / "Ammo.vrh", o / "Ammo.vrh");
         replace_with_link(m / "Ammo.vrh", o / "Ammo.vrh");
     }},
};

TEST_F(ModDefence, AModReachesNothingOutsideItselfThroughALinkAtAnyLevel) {
    for (const Reach& reach : kReaches) {
        SCOPED_TRACE(reach.what);
        fs::remove_all(top.path());
        fs::create_directories(top.path());
        SetUp();
        reach.make(mod(), outside());
        const auto outside_before = files_as_they_are(outside());
        for (const bool dry : {true, false}) {
            const ToolRun r = merge(dry ? std::vector<std::string>{"--dry-run", "--json"} : std::vector<std::string>{});
            EXPECT_EQ(r.status, 2) << r.out.substr(0, 300);
            EXPECT_NE(r.err.find("MOD1 " + mod() + ": "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(std::string(reach.named).substr(4)), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("a link that leads out of the folder"), std::string::npos) << r.err;
            EXPECT_EQ(r.out.find("PRIVATE KEY"), std::string::npos);
            EXPECT_FALSE(fs::exists(out()));
        }
        expect_nothing_copied(outside_before);
    }
}

// A socket bound at `path` (closed again: the name stays, as a socket's does).
void make_socket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string p = path.string();
    ASSERT_LT(p.size(), sizeof address.sun_path);
    std::copy(p.begin(), p.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << p;
    ::close(fd);
}

// What a folder may hold in a file's place that cannot be read whole, and why
// the merge says it refuses it. Permission bits stop nothing for root, which
// runs these tests: these stop a read for anyone.
struct Unreadable {
    const char* what;
    const char* name;  // in the folder
    const char* why;
    bool (*make)(const fs::path& at);  // false: the system does not let us make it here
};

const Unreadable kUnreadable[] = {
    {"a pipe as the names", "Eng/Monsters.txt", "not a regular file",
     [](const fs::path& at) { fs::remove(at); return ::mkfifo(at.c_str(), 0644) == 0; }},
    {"a folder as the names", "Eng/Monsters.txt", "is a folder",
     [](const fs::path& at) { fs::remove(at); return fs::create_directory(at); }},
    {"a pipe as the other language's abilities", "Rus/Ability.txt", "not a regular file",
     [](const fs::path& at) { fs::remove(at); return ::mkfifo(at.c_str(), 0644) == 0; }},
    {"a pipe as a portrait", "Pic/5.jpg", "not a regular file",
     [](const fs::path& at) { fs::remove(at); return ::mkfifo(at.c_str(), 0644) == 0; }},
    {"a socket as a portrait", "Pic/9.jpg", "not a regular file",
     [](const fs::path& at) {
         make_socket(at);
         return fs::exists(fs::symlink_status(at));
     }},
    {"a device as a portrait", "Pic/9.jpg", "not a regular file",
     [](const fs::path& at) { return ::mknod(at.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0; }},
    {"a dangling link as a portrait", "Pic/5.jpg", "does not exist",
     [](const fs::path& at) {
         replace_with_link(at, "gone.jpg");
         return true;
     }},
};

TEST_F(ModDefence, AFileThatCannotBeReadWholeIsRefusedByNameAndNothingIsWritten) {
    for (const Unreadable& u : kUnreadable) {
        for (const bool in_base : {false, true}) {
            // BASE's own portraits are copied as they are: only its texts are read here.
            if (in_base && std::string(u.name).starts_with("Pic")) continue;
            SCOPED_TRACE(std::string(u.what) + (in_base ? " in BASE" : " in MOD"));
            fs::remove_all(top.path());
            fs::create_directories(top.path());
            SetUp();
            const fs::path at = fs::path(in_base ? base() : mod()) / u.name;
            if (!u.make(at)) {
                std::cout << "  (" << u.what << ": cannot be made here, not tried)\n";
                continue;
            }
            const ToolRun r = merge();
            EXPECT_EQ(r.status, 2) << r.out.substr(0, 300);
            EXPECT_NE(r.err.find(in_base ? "BASE " : "MOD1 "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(at.string() + ": " + u.why), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(out()));
        }
    }
}

// The same with a mod that changes the file beside the one it cannot read: the
// merge does not take the change it can read and drop the rest.
TEST_F(ModDefence, AModWhoseNamesCannotBeReadIsNotMergedWithoutThem) {
    const fs::path names = fs::path(mod()) / "Eng/Monsters.txt";
    std::string text = read_file(names);
    text.insert(text.find('\n') + 1, "Renamed\r\n");
    write_file(names, text);
    write_file(fs::path(mod()) / "Eng/Plural.txt", read_file(fs::path(mod()) / "Eng/Plural.txt") + "more\r\n");
    const std::string moved = top / "Monsters.txt";
    fs::rename(names, moved);
    fs::create_directory(names);  // as an archive tool leaves a name it could not extract
    const ToolRun r = merge();
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_NE(r.err.find(names.string() + ": is a folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out()));
}

// Links that stay inside the mod are followed, to the bytes they lead to.
TEST_F(ModDefence, LinksThatStayInsideTheModAreFollowed) {
    write_file(fs::path(mod()) / "Pic/x.jpg", "a portrait of the mod's own");
    replace_with_link(fs::path(mod()) / "Pic/9.jpg", "x.jpg");
    replace_with_link(fs::path(mod()) / "Pic/5.jpg", "../Pic/./x.jpg");
    write_file(fs::path(mod()) / "texts/Common.txt", read_file(fs::path(mod()) / "Eng/Common.txt") + "a new line\r\n");
    replace_with_link(fs::path(mod()) / "Eng/Common.txt", "../texts/Common.txt");
    const ToolRun r = merge();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(fs::path(out()) / "Pic/9.jpg"), "a portrait of the mod's own");
    EXPECT_EQ(read_file(fs::path(out()) / "Pic/5.jpg"), "a portrait of the mod's own");
    EXPECT_EQ(read_file(fs::path(out()) / "Eng/Common.txt"), read_file(top / "mod/texts/Common.txt"));
    EXPECT_FALSE(fs::is_symlink(fs::path(out()) / "Pic/9.jpg"));
    EXPECT_NE(r.out.find("texts: not part of a data folder"), std::string::npos) << r.out;
}

// Each file of OUT is readable by nobody who could not read the file its
// bytes came from, nor BASE's file of that name: a mod's file of mode 0600 or
// 0640 stays so; one that another user owns (a hard link to their file, say)
// is readable by us alone, as we could read it; BASE's stricter mode holds
// for a mod's replacement.
TEST_F(ModDefence, NothingWrittenIsReadableByMorePeopleThanItsSource) {
    struct Case {
        const char* name;
        unsigned mode;
        bool foreign;     // owned by another user and group
        unsigned expect;  // OUT's mode (the tests run with umask 022 or stricter)
    };
    const mode_t umask_before = ::umask(022);
    const Case cases[] = {
        {"Pic/9.jpg", 0600, false, 0600},
        {"Pic/10.jpg", 0640, false, 0640},
        {"Pic/11.jpg", 0644, true, 0644},
        {"Pic/12.jpg", 0640, true, 0600},
        {"Eng/Ability.txt", 0600, false, 0600},
        {"MonstersSetup.vrh", 0640, true, 0600},
    };
    std::map<std::string, std::string> written;
    for (const Case& c : cases) {
        const fs::path at = fs::path(mod()) / c.name;
        std::string bytes = read_file(at);
        if (bytes.empty()) bytes = std::string("portrait ") + c.name;
        else bytes[bytes.size() - 3] ^= 1;  // a change the merge takes (an ability's text, a data file's byte)
        if (c.foreign) {
            // Another user's file, hard-linked into the mod.
            write_file(outside() / c.name, bytes);
            ASSERT_EQ(::chown((outside() / c.name).c_str(), 4242, 4242), 0);
            fs::remove(at);
            fs::create_hard_link(outside() / c.name, at);
        } else {
            write_file(at, bytes);
        }
        ASSERT_EQ(::chmod(at.c_str(), c.mode), 0);
        written[c.name] = bytes;
    }
    // BASE's portrait 6 is private; the mod's replacement is not.
    ASSERT_EQ(::chmod((fs::path(base()) / "Pic/6.jpg").c_str(), 0600), 0);
    write_file(fs::path(mod()) / "Pic/6.jpg", "the mod's portrait 6");
    const ToolRun r = merge();
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Case& c : cases) {
        EXPECT_EQ(read_file(fs::path(out()) / c.name), written[c.name]) << c.name;
        EXPECT_EQ(mode_of(fs::path(out()) / c.name), c.expect) << c.name;
    }
    EXPECT_EQ(mode_of(fs::path(out()) / "Pic/6.jpg"), 0600u);
    EXPECT_EQ(mode_of(fs::path(out()) / "Pic/5.jpg"), mode_of(fs::path(base()) / "Pic/5.jpg"));
    EXPECT_EQ(mode_of(out()), 0755u);  // a folder as any new one: its privacy was for its writing
    ::umask(umask_before);
}

// --- memory, bounded as a whole ----------------------------------------------------

// A sparse file of `size` bytes (it takes no room on the disk), ending in `last`.
void sparse_file(const fs::path& path, std::uint64_t size, char last = '\0') {
    fs::create_directories(path.parent_path());
    fs::remove(path);
    write_file(path, "");
    fs::resize_file(path, size);
    if (last != '\0') {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size - 1));
        f.put(last);
    }
}

// Portraits are compared and copied in pieces, never held whole: three mods
// of 1000 MB portraits make a report (here an open conflict, so nothing is
// written), two that agree are no conflict, one byte apart at the very end
// is; a portrait past 1 GiB is refused by name, with its mod.
TEST_F(ModDefence, LargePortraitsAreReadInPiecesAndOnePastTheBoundIsRefusedByName) {
    const std::uint64_t mb1000 = std::uint64_t{1000} * 1000 * 1000;
    std::vector<std::string> mods;
    for (int m = 0; m < 3; ++m) {
        const fs::path dir = top.path() / ("big" + std::to_string(m));
        for (const auto& [name, bytes] : snapshot(base())) write_file(dir / name, bytes);
        sparse_file(dir / "Pic/5.jpg", mb1000 + static_cast<std::uint64_t>(m));
        mods.push_back(dir.string());
    }
    ToolRun r = run_tool({"merge", base(), mods[0], mods[1], mods[2], "-o", out(), "--json"});
    ASSERT_EQ(r.status, 1) << r.err;
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(r.out)) << r.out.substr(0, 500);
    ASSERT_EQ(report["conflicts"].size(), 1u);
    EXPECT_EQ(report["conflicts"][0]["key"], "Pic/5.jpg");
    EXPECT_EQ(report["conflicts"][0]["base"]["bytes"], std::string("the base's portrait 5").size());
    for (int m = 0; m < 3; ++m)
        EXPECT_EQ(report["conflicts"][0]["values"][std::to_string(m + 1)]["bytes"], mb1000 + static_cast<std::uint64_t>(m));
    EXPECT_FALSE(fs::exists(out()));

    // The same bytes agree, however many; a last byte apart is a conflict.
    const std::uint64_t mb16 = std::uint64_t{16} << 20;
    for (int m = 0; m < 3; ++m) sparse_file(fs::path(mods[static_cast<std::size_t>(m)]) / "Pic/5.jpg", mb16, m == 2 ? 'x' : 'a');
    r = run_tool({"merge", base(), mods[0], mods[1], "-o", out()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(fs::path(out()) / "Pic/5.jpg"), mb16);
    std::ifstream copied(fs::path(out()) / "Pic/5.jpg", std::ios::binary);
    copied.seekg(static_cast<std::streamoff>(mb16 - 1));
    EXPECT_EQ(copied.get(), 'a');
    fs::remove_all(out());
    r = run_tool({"merge", base(), mods[0], mods[1], mods[2], "-o", out(), "--json", "--dry-run"});
    ASSERT_EQ(r.status, 1) << r.err;
    report = nlohmann::json::parse(r.out);
    ASSERT_EQ(report["conflicts"].size(), 1u);
    EXPECT_EQ(report["conflicts"][0]["values"].size(), 3u);

    sparse_file(fs::path(mods[1]) / "Pic/5.jpg", (std::uint64_t{1} << 30) + 1);
    r = run_tool({"merge", base(), mods[0], mods[1], "-o", out()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("MOD2 " + mods[1] + ": " + mods[1] + "/Pic/5.jpg: larger than 1 GiB"), std::string::npos) << r.err;
}

// What the merge holds in memory of its folders and patches and builds from
// them (portraits aside) is bounded as a whole, not file by file: language
// files of a million lines each in three mods pass it at the
// third, which is named, before its lines take their room.
TEST_F(ModDefence, TheMergeHoldsAtMostItsBoundOfAllItsSourcesTogether) {
    std::vector<std::string> args{"merge", base()};
    for (int m = 0; m < 3; ++m) {
        const fs::path dir = top.path() / ("large" + std::to_string(m));
        for (const auto& [name, bytes] : snapshot(base())) write_file(dir / name, bytes);
        write_file(dir / "Eng/Plural.txt", std::string(1000000, '\n'));
        args.push_back(dir.string());
    }
    args.insert(args.end(), {"-o", out(), "--dry-run"});
    const ToolRun r = run_tool(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("MOD3 " + args[4] + ": " + args[4] + "/Eng/Plural.txt: needs "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("bytes of memory, past the 1024 MiB that this command holds"), std::string::npos) << r.err;
    args.erase(args.begin() + 4);
    const ToolRun two = run_tool(args);
    EXPECT_NE(two.status, 2) << two.err;

    // A patch past the bound of a file says which mod it is.
    const fs::path patch = top.path() / "huge.json";
    sparse_file(patch, (std::uint64_t{1} << 30) + 1);
    const ToolRun p = run_tool({"merge", base(), mod(), patch.string(), "-o", out()});
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.err.find("MOD2 " + patch.string() + ": larger than 1 GiB; nothing was written"), std::string::npos)
        << p.err;
    EXPECT_FALSE(fs::exists(out()));
}

// --- what a stopped merge leaves -----------------------------------------------

// Every entry of the folder `dir` but those named.
std::set<std::string> entries_but(const fs::path& dir, std::set<std::string> known) {
    std::set<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (!known.contains(e.path().filename().string())) found.insert(e.path().filename().string());
    return found;
}

// File operations that end the process, as a kill would, at their `at`th step.
class StopAt : public ForwardingOps {
public:
    explicit StopAt(int at) : at_(at) {}
    Status before(Step, const std::string&) override {
        if (++steps_ == at_) ::_exit(9);
        return {};
    }
    int steps() const { return steps_; }

private:
    int at_, steps_ = 0;
};

TEST_F(ModDefence, AStoppedMergeLeavesWhatTheNextMergeBesideItRemoves) {
    write_file(fs::path(mod()) / "Pic/9.jpg", "a new portrait");
    StopAt counting(0);
    ASSERT_EQ(run_tool({"merge", base(), mod(), "-o", top / "outs/counted"}, counting).status, 0);
    fs::remove_all(top / "outs/counted");
    const int steps = counting.steps();
    ASSERT_GT(steps, 20);
    for (const int at : {1, 2, steps / 3, steps / 2, steps - 1, steps}) {
        SCOPED_TRACE("stopped at step " + std::to_string(at) + " of " + std::to_string(steps));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StopAt stop(at);
            (void)run_tool({"merge", base(), mod(), "-o", out()}, stop);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << status;
        const std::set<std::string> left = entries_but(top / "outs", {});
        EXPECT_FALSE(left.contains("out"));
        EXPECT_FALSE(left.empty());  // the stopped merge's staging folder, or at least its record

        const ToolRun next = run_tool({"merge", base(), mod(), "-o", top / "outs/next"});
        ASSERT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(entries_but(top / "outs", {}), std::set<std::string>{"next"}) << next.err;
        EXPECT_EQ(next.err.find("looks like"), std::string::npos) << next.err;
        fs::remove_all(top / "outs/next");
    }
}

// While the staging folder is written it is ours alone: made private, by us.
TEST_F(ModDefence, TheStagingFolderIsPrivateWhileItIsWritten) {
    class Looking : public ForwardingOps {
    public:
        Status before(Step step, const std::string& path) override {
            if (step != Create || path.find(".creatures-new-") == std::string::npos) return {};
            const fs::path staging = fs::path(path).parent_path();
            struct stat st {};
            if (::lstat(staging.c_str(), &st) == 0 && staging.filename().string().starts_with("."))
                modes.insert(static_cast<unsigned>(st.st_mode & 0777));
            return {};
        }
        std::set<unsigned> modes;
    } looking;
    ASSERT_EQ(run_tool({"merge", base(), mod(), "-o", out()}, looking).status, 0);
    EXPECT_EQ(looking.modes, std::set<unsigned>{0700});
}

// What merely looks like a stopped merge's folder is named and left as it is:
// the old form without a record, a link named so, a folder with a record
// copied from another, one that others may write, one another user owns. One
// whose writer still runs is left alone without a word.
TEST_F(ModDefence, WhatOnlyLooksLikeAStoppedMergesFolderIsNamedNotRemoved) {
    const fs::path outs = top / "outs";
    // A real one to copy a record from: a merge stopped while it wrote.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StopAt stop(30);
        (void)run_tool({"merge", base(), mod(), "-o", (outs / "stopped").string()}, stop);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string real, record;
    for (const auto& e : fs::directory_iterator(outs)) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".marker")) record = read_file(e.path());
        else real = name;
    }
    ASSERT_FALSE(real.empty());
    ASSERT_FALSE(record.empty());
    fs::remove_all(outs / real);
    fs::remove(outs / (real + ".marker"));

    // The record a merge of ours keeps beside its staging folder `name`.
    const auto record_for = [&](const std::string& name) {
        return std::string(record).replace(record.find(real), real.size(), name);
    };
    const auto folder = [&](const std::string& name, const std::string& its_record, unsigned mode) {
        fs::create_directories(outs / name);
        write_file(outs / name / "MonstersSetup.vrh", "someone's");
        if (!its_record.empty()) write_file(outs / (name + ".marker"), its_record);
        ::chmod((outs / name).c_str(), mode);
    };
    folder(".old.creatures-new-123-1", "", 0700);
    folder(".copied.creatures-new-0123456789abcdef", record, 0700);
    const std::string open = ".open.creatures-new-00000000000000000000000000000001";
    folder(open, record_for(open), 0777);
    const std::string theirs = ".theirs.creatures-new-00000000000000000000000000000002";
    folder(theirs, record_for(theirs), 0700);
    ASSERT_EQ(::chown((outs / theirs).c_str(), 4242, 4242), 0);
    fs::create_directory_symlink(outside() / "etc", outs / ".link.creatures-new-00000000000000000000000000000003");
    // A running merge's: its record held as its writer holds it.
    const std::string running = ".running.creatures-new-00000000000000000000000000000004";
    write_file(outs / (running + ".marker"), record_for(running));
    const int held = ::open((outs / (running + ".marker")).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    fs::create_directory(outs / running);
    ::chmod((outs / running).c_str(), 0700);

    const auto before = files_as_they_are(outs);
    const auto outside_before = files_as_they_are(outside());
    const ToolRun r = run_tool({"merge", base(), mod(), "-o", (outs / "out").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string name : {".old.creatures-new-123-1", ".copied.creatures-new-0123456789abcdef",
                                   ".open.creatures-new-00000000000000000000000000000001",
                                   ".theirs.creatures-new-00000000000000000000000000000002",
                                   ".link.creatures-new-00000000000000000000000000000003"}) {
        EXPECT_NE(r.err.find((outs / name).string() + " looks like an unfinished new folder"), std::string::npos)
            << name << ": " << r.err;
        EXPECT_TRUE(fs::exists(fs::symlink_status(outs / name))) << name;
    }
    EXPECT_EQ(r.err.find(running), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(outs / running));
    for (const auto& [name, bytes] : before) EXPECT_EQ(read_file(outs / name), bytes) << name;
    EXPECT_EQ(files_as_they_are(outside()), outside_before);

    // Once its writer is gone, the running one's folder is a stopped merge's.
    ::close(held);
    const ToolRun again = run_tool({"merge", base(), mod(), "-o", (outs / "again").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("removed " + (outs / running).string()), std::string::npos) << again.err;
    EXPECT_FALSE(fs::exists(outs / running));
    EXPECT_FALSE(fs::exists(outs / (running + ".marker")));
}

// --- the report is what it says ---------------------------------------------------

// Every character a report could carry raw to the terminal.
bool holds_controls(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// Merges of many shapes (folders and patches, agreeing and conflicting fields,
// portraits added, agreeing and conflicting, names a folder hands us with
// control characters and quotes, left-out files, settled and open
// conflicts): the JSON report parses, with the shape it promises, and the text
// report carries no control character to the terminal.
TEST_F(ModDefence, EveryReportOfAnyMergeIsValidJsonAndNamesNothingRaw) {
    const std::string odd_names[] = {"\x1B[2J\x07.jpg", "line\nbreak.jpg", "quote\"and\\back.jpg", "\xC2\x9B" "1m.jpg",
                                     "5.jpg"};
    Random r(36);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(top.path());
        fs::create_directories(top.path());
        SetUp();
        const int mods = 1 + static_cast<int>(r.below(3));
        std::vector<std::string> args{"merge", base()};
        for (int m = 0; m < mods; ++m) {
            const fs::path dir = top.path() / ("mod" + std::to_string(m));
            for (const auto& [name, bytes] : snapshot(base())) write_file(dir / name, bytes);
            std::string setup = read_file(dir / "MonstersSetup.vrh");
            for (int k = 0; k < 6; ++k) setup[r.below(setup.size())] = static_cast<char>(r.below(3));
            write_file(dir / "MonstersSetup.vrh", setup);
            for (int k = 0; k < 2; ++k)
                write_file(dir / "Pic" / odd_names[r.below(5)], std::string(1 + r.below(3), static_cast<char>('a' + r.below(2))));
            if (r.below(2)) write_file(dir / odd_names[r.below(4)], "a note");
            if (m == 0 && r.below(2)) {
                // As a patch (it carries no portraits).
                const ToolRun d = run_tool({"diff", base(), dir.string(), "--patch"});
                ASSERT_NE(d.status, 2) << d.err;
                write_file(dir.string() + ".json", d.out);
                args.push_back(dir.string() + ".json");
            } else {
                args.push_back(dir.string());
            }
        }
        args.insert(args.end(), {"-o", out()});
        if (r.below(2)) {
            std::string order;
            for (int m = mods; m >= 1; --m) order += (order.empty() ? "" : ",") + std::to_string(m);
            args.insert(args.end(), {"--precedence", order});
        }
        for (const bool json : {true, false}) {
            std::vector<std::string> a = args;
            a.push_back("--dry-run");
            if (json) a.push_back("--json");
            const ToolRun m = run_tool(a);
            ASSERT_NE(m.status, 2) << m.err;
            if (!json) {
                EXPECT_FALSE(holds_controls(m.out)) << m.out;
                EXPECT_FALSE(holds_controls(m.err)) << m.err;
                continue;
            }
            nlohmann::json report;
            ASSERT_NO_THROW(report = nlohmann::json::parse(m.out)) << m.out;
            ASSERT_EQ(report["mods"].size(), static_cast<std::size_t>(mods));
            for (const auto& c : report["conflicts"]) {
                ASSERT_TRUE(c["values"].is_object()) << c.dump();
                for (const auto& [who, value] : c["values"].items()) {
                    if (c["key"].get<std::string>().starts_with("Pic/")) {
                        EXPECT_TRUE(value["bytes"].is_number()) << c.dump();
                    }
                }
                EXPECT_TRUE(c["base"].is_null() || c["base"].is_object() || c["base"].is_number() ||
                            c["base"].is_string())
                    << c.dump();
            }
        }
    }
}

}  // namespace
}  // namespace ce::test
