#include "support/cupsd.h"

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/stop_child.h"

namespace testing_support {
namespace fs = std::filesystem;

namespace {

std::string slurp_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put_file(const fs::path& p, const std::string& text, fs::perms perms) {
  {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
  }
  fs::permissions(p, perms);
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::optional<std::string> find_program(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
    const fs::path p = fs::path(dir) / name;
    if (::access(p.c_str(), X_OK) == 0) return p.string();
  }
  return std::nullopt;
}

// The capture backend: with no arguments it tells the scheduler it finds
// no device of its own; with a job it writes what it was given, and the
// job's title and formats, into the folder its device URI names. The data
// file appears last, under its final name, when it is whole.
constexpr const char* capture_backend = R"(#!/bin/sh
if [ $# -eq 0 ]; then
  echo 'direct capture "Unknown" "surveyx test capture"'
  exit 0
fi
dir=${DEVICE_URI#capture:}
n=$(ls "$dir" | grep -c '\.prn$')
n=$((n + 1))
printf '%s\n%s\n%s\n' "$3" "$CONTENT_TYPE" "$FINAL_CONTENT_TYPE" > "$dir/job-$n.info"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$dir/job-$n.tmp" || exit 1
mv "$dir/job-$n.tmp" "$dir/job-$n.prn"
exit 0
)";

bool can_connect(const fs::path& socket_path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

PrivateCupsd::PrivateCupsd(bool project_files) : project_files_(project_files) {
  reason_ = start();
  if (!reason_.empty()) stop();
}

PrivateCupsd::~PrivateCupsd() {
  stop();
  if (!root_.empty() && std::getenv("SURVEYX_KEEP_CUPSD") == nullptr) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

std::string PrivateCupsd::start() {
  const auto cupsd = find_program("cupsd");
  if (!cupsd) return "cupsd is not installed (Debian: cups-daemon)";
  if (!find_program("lpadmin") || !find_program("lp")) return "lpadmin and lp are not installed (Debian: cups-client)";
#if defined(SURVEYX_CUPS_FILTER) && defined(SURVEYX_CUPS_MIME_DIR)
  const fs::path own_filter = SURVEYX_CUPS_FILTER;
  const fs::path mime = SURVEYX_CUPS_MIME_DIR;
#else
  if (true) return "surveyx was built without libcups (Debian: libcups2-dev), so without its CUPS filter";
  const fs::path own_filter, mime;
#endif
  const fs::path system_filters = "/usr/lib/cups/filter";
  if (::access(own_filter.c_str(), X_OK) != 0) return "the surveyxtopdf filter is not built: " + own_filter.string();

  std::string tmpl = (fs::temp_directory_path() / "surveyx-cupsd-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return std::string("cannot make a directory: ") + std::strerror(errno);
  root_ = tmpl;
  // The scheduler's own user (lp when it runs as root) reads the spool and
  // runs the filters from here.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  const auto dir_perms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec;
  for (const char* d : {"conf", "spool", "spool/tmp", "cache", "state", "log", "jobs", "serverbin", "serverbin/filter",
                        "serverbin/backend"}) {
    fs::create_directories(root_ / d);
    fs::permissions(root_ / d, dir_perms);
  }
  // Filters: the system's, each a link to the installed program, and the
  // project's own copied beside them (a scheduler running as root runs only
  // programs owned by root that no one else may change, in folders of the
  // same kind). An installed surveyx filter is not linked: the server has the
  // build's own filter or, standing for a machine without surveyx, none.
  // Nothing is written through a link, so the installed files stay as they
  // are.
  std::error_code ec;
  if (fs::is_directory(system_filters, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(system_filters, ec)) {
      if (e.path().filename() == own_filter.filename() || e.path().filename() == "surveyxtopdf") continue;
      fs::create_symlink(e.path(), root_ / "serverbin/filter" / e.path().filename(), ec);
    }
  }
  if (project_files_) {
    const fs::path copy = root_ / "serverbin/filter/surveyxtopdf";
    if (fs::is_symlink(fs::symlink_status(copy, ec))) return "a link stands where the build's filter is to be copied: " + copy.string();
    fs::copy_file(own_filter, copy, fs::copy_options::overwrite_existing);
    fs::permissions(copy, dir_perms);
  }
  // The system's data (DataDir), each entry a link, but its MIME folder a
  // folder of the server's own with links to the system's MIME files less
  // an installed surveyx's: the project's MIME files come from ServerRoot
  // when the server is to have them, and not at all when it stands for a
  // machine without surveyx.
  const fs::path system_data = "/usr/share/cups";
  fs::create_directories(root_ / "data/mime");
  for (const char* d : {"data", "data/mime"}) fs::permissions(root_ / d, dir_perms);
  if (fs::is_directory(system_data, ec)) {
    for (const fs::directory_entry& e : fs::directory_iterator(system_data, ec)) {
      if (e.path().filename() != "mime") fs::create_symlink(e.path(), root_ / "data" / e.path().filename(), ec);
    }
    for (const fs::directory_entry& e : fs::directory_iterator(system_data / "mime", ec)) {
      if (e.path().stem() != "surveyx") fs::create_symlink(e.path(), root_ / "data/mime" / e.path().filename(), ec);
    }
  }
  for (const char* d : {"daemon", "cgi-bin", "notifier", "driver"}) {
    if (fs::exists(fs::path("/usr/lib/cups") / d)) fs::create_symlink(fs::path("/usr/lib/cups") / d, root_ / "serverbin" / d, ec);
  }
  // Mode 0700: the scheduler runs such a backend as root when it is root
  // itself, as its own user otherwise.
  put_file(root_ / "serverbin/backend/capture", capture_backend, fs::perms::owner_all);
  // The project's MIME files, read from ServerRoot as from DataDir/mime.
  for (const char* f : {"surveyx.types", "surveyx.convs"}) {
    if (!project_files_) break;
    fs::copy_file(mime / f, root_ / "conf" / f, fs::copy_options::overwrite_existing);
    fs::permissions(root_ / "conf" / f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
  }

  const bool root_user = ::geteuid() == 0;
  std::string user = "lp", group_name = "lp", system_group = "root";
  if (!root_user || ::getpwnam("lp") == nullptr) {
    const passwd* pw = ::getpwuid(::geteuid());
    const struct group* gr = ::getgrgid(::getegid());
    if (pw == nullptr || gr == nullptr) return "the user running the tests has no name";
    user = pw->pw_name;
    group_name = gr->gr_name;
    system_group = gr->gr_name;
  }
  const std::string r = root_.string();
  put_file(root_ / "conf/cupsd.conf",
           "Listen " + server() +
               "\n"
               "LogLevel debug\nMaxLogSize 0\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
               "JobRetryLimit 0\nPreserveJobHistory No\nPreserveJobFiles No\n"
               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
               "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  put_file(root_ / "conf/cups-files.conf",
           "ServerRoot " + r + "/conf\nRequestRoot " + r + "/spool\nTempDir " + r + "/spool/tmp\nCacheDir " + r +
               "/cache\nStateDir " + r + "/state\nServerBin " + r + "/serverbin\nDataDir " + r + "/data\nAccessLog " + r +
               "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
               "/log/page_log\nFileDevice Yes\nPrintcap " + r + "/state/printcap\nUser " + user + "\nGroup " + group_name + "\nSystemGroup " +
               system_group + "\nSandboxing Relaxed\n",
           fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  const std::string conf = r + "/conf/cupsd.conf", files = r + "/conf/cups-files.conf";
  std::string output;
  if (run(quoted(*cupsd) + " -t -c " + quoted(conf) + " -s " + quoted(files), &output) != 0) {
    return "cupsd refuses its configuration: " + output;
  }
  pid_ = ::fork();
  if (pid_ < 0) return std::string("cannot start cupsd: ") + std::strerror(errno);
  if (pid_ == 0) {
    const std::string log = r + "/log/cupsd.out";
    std::freopen(log.c_str(), "w", stdout);
    std::freopen(log.c_str(), "a", stderr);
    ::execl(cupsd->c_str(), "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return "cupsd ended at its start: " + slurp_file(root_ / "log/cupsd.out") +
             slurp_file(root_ / "log/error_log").substr(0, 2000);
    }
    if (can_connect(server())) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "cupsd did not open its socket within 20 s";
}

void PrivateCupsd::stop() {
  stop_child(pid_, std::chrono::seconds(10));
  pid_ = -1;
}

int PrivateCupsd::run(const std::string& command, std::string* output) const {
  const fs::path out = root_ / "log/command.out";
  const std::string shell = "CUPS_SERVER=" + quoted(server()) + " " + command + " >" + quoted(out.string()) + " 2>&1";
  const int raw = std::system(shell.c_str());
  if (output != nullptr) *output = slurp_file(out);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string PrivateCupsd::add_queue(const std::string& name, const std::string& ppd, const std::string& options) const {
  const fs::path jobs = root_ / "jobs" / name;
  fs::create_directories(jobs);
  // The backend runs as the scheduler's user; the folder is the tests' own.
  fs::permissions(jobs, fs::perms::all);
  std::string cmd = "lpadmin -p " + quoted(name) + " -E -v " + quoted("capture:" + jobs.string());
  if (!ppd.empty()) cmd += " -P " + quoted(ppd);
  if (!options.empty()) cmd += " " + options;
  std::string output;
  if (run(cmd, &output) != 0) return "lpadmin: " + output;
  return "";
}

int PrivateCupsd::jobs_captured(const std::string& queue) const {
  int n = 0;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(root_ / "jobs" / queue, ec)) {
    n += e.path().extension() == ".prn";
  }
  return n;
}

bool PrivateCupsd::wait_until_idle(const std::string& queue, std::chrono::seconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string pending;
    // lpstat -o lists the jobs not completed yet, one a line.
    if (run("lpstat -o " + quoted(queue), &pending) == 0 && pending.find_first_not_of(" \n") == std::string::npos) {
      return true;
    }
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::optional<CapturedJob> PrivateCupsd::wait_for_job(const std::string& queue, int n,
                                                      std::chrono::seconds timeout) const {
  const fs::path dir = root_ / "jobs" / queue;
  const fs::path data = dir / ("job-" + std::to_string(n) + ".prn");
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!fs::exists(data)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  CapturedJob job;
  job.data = slurp_file(data);
  std::istringstream info(slurp_file(dir / ("job-" + std::to_string(n) + ".info")));
  std::getline(info, job.title);
  std::getline(info, job.content_type);
  std::getline(info, job.final_content_type);
  return job;
}

}  // namespace testing_support
