// Breaks the shipped content one fault at a time and checks that the game refuses each with one clean
// line: exit status 1, no signal, one line on stderr that names the file and, for a field's fault, the
// object path and the field, in at most a second of processor time.
//
//     mutation_sweep --exe build/blastgrid --content content [--jobs N] [--verbose]
//
// The field faults come from the field declarations, not from a list: every declared range gets a value
// just outside it, every required reference is removed (in an array: emptied), every array with a least
// length loses an entry, and every reference, enumeration or looked-up text is pointed at a name that does
// not exist, once per component type and field; every component another on its object needs is taken
// away, once per pair of types. Besides those, every JSON file is truncated, and every template removed
// (which may leave valid content, when nothing needs it, but must never crash).

#include "app/register.h"
#include "platform/fields.h"
#include "platform/scene.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

struct Mutation {
    std::string kind;      // "range", "required", "count", "name", "needs", "truncate", "remove"
    std::string file;      // relative to the content folder
    std::string contents;  // the file's new text; unused when removing
    bool remove = false;
    bool mayPass = false;                // removing an unused template leaves valid content
    std::vector<std::string> mustName;  // texts the message must contain
};

struct Outcome {
    bool ok = true;
    std::string why;
    std::string message;  // what the game printed
};

Outcome Refused(std::string why) { return {false, std::move(why), ""}; }

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Types whose content value is a name looked up while loading.
bool IsNamed(const std::string& type) {
    static const std::set<std::string> named = {"object",     "template", "component", "transform",
                                                "enumeration", "model",    "sprite",    "audio clip",
                                                "animation set"};
    return named.count(type) != 0;
}

double JustBelow(double bound, bool exclusive, bool integral) {
    if (exclusive) return bound;
    return integral ? bound - 1 : bound - 1e-3 * (1 + std::fabs(bound));
}
double JustAbove(double bound, bool integral) { return integral ? bound + 1 : bound + 1e-3 * (1 + std::fabs(bound)); }

Json Number(double v, bool integral) { return integral ? Json(static_cast<long long>(v)) : Json(v); }

class Generator {
public:
    explicit Generator(std::vector<Mutation>* out) : out_(out) {}

    // Walks one scene or template document and adds the field faults of the types not seen yet.
    void Document(const std::string& file, Json& doc) {
        if (doc.contains("roots") && doc["roots"].is_array()) {
            for (Json& root : doc["roots"]) Walk(file, doc, root, "");
        } else {
            Walk(file, doc, doc, "");
        }
    }

private:
    void Walk(const std::string& file, Json& doc, Json& object, const std::string& parentPath) {
        if (!object.is_object()) return;
        const std::string name = object.value("name", std::string());
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // A placed copy of a template is probed through the template's own file.
        if (!object.contains("template") && object.contains("components") && object["components"].is_array()) {
            for (Json& component : object["components"]) Component(file, doc, component, path);
            Neighbours(file, doc, object, path);
        }
        if (object.contains("children") && object["children"].is_array())
            for (Json& child : object["children"]) Walk(file, doc, child, path);
    }

    void Component(const std::string& file, Json& doc, Json& component, const std::string& path) {
        if (!component.is_object() || !component.contains("type") || !component["type"].is_string()) return;
        const std::string typeName = component["type"].get<std::string>();
        const bg::ComponentType* type = bg::ComponentRegistry::Find(typeName);
        if (!type) return;
        for (const auto& field : type->fields) {
            const bg::FieldRules& r = field->rules;
            const std::string label = typeName + "." + field->name;
            const bool present = component.contains(field->name);
            const std::string valueType = field->typeName == "array" ? field->entryTypeName : field->typeName;
            const bool numeric = valueType == "int" || valueType == "float";
            const bool integral = valueType == "int";
            auto add = [&](const std::string& kind, const std::function<void(Json&)>& change) {
                if (!seen_.insert(label + " " + kind).second) return;
                Json& slot = component;
                const Json saved = slot;
                change(slot);
                out_->push_back({kind, file, doc.dump(1), false, false, {file, path, label}});
                slot = saved;
            };
            auto setNumber = [&](Json& c, double v) {
                if (field->typeName == "array") {
                    Json a = present && c[field->name].is_array() ? c[field->name] : Json::array();
                    const size_t n = std::max<size_t>(a.size(), std::max<size_t>(r.minCount, 1));
                    while (a.size() < n) a.push_back(Number(r.hasMin ? r.min + 1 : 0, integral));
                    a[0] = Number(v, integral);
                    c[field->name] = a;
                } else {
                    c[field->name] = Number(v, integral);
                }
            };
            if (numeric && r.hasMin)
                add("range", [&](Json& c) { setNumber(c, JustBelow(r.min, r.minExclusive, integral)); });
            if (numeric && r.hasMax) add("range-high", [&](Json& c) { setNumber(c, JustAbove(r.max, integral)); });
            // On an array, Required asks for every entry: one is emptied (an empty array keeps the rule).
            if (r.required && present) {
                if (!component[field->name].is_array())
                    add("required", [&](Json& c) { c.erase(field->name); });
                else if (!component[field->name].empty())
                    add("required", [&](Json& c) { c[field->name][0] = nullptr; });
            }
            if (r.minCount > 0 && present && component[field->name].is_array() &&
                component[field->name].size() >= r.minCount)
                add("count", [&](Json& c) {
                    Json a = c[field->name];
                    a.erase(a.begin() + static_cast<long>(r.minCount) - 1, a.end());
                    c[field->name] = a;
                });
            if ((IsNamed(valueType) || !r.known.empty()) && present)
                add("name", [&](Json& c) {
                    if (c[field->name].is_array() && !c[field->name].empty())
                        c[field->name][0] = "NoSuchName";
                    else
                        c[field->name] = "NoSuchName";
                });
        }
    }

    // Takes away a component that another on the same object declares it needs.
    void Neighbours(const std::string& file, Json& doc, Json& object, const std::string& path) {
        Json& components = object["components"];
        auto typeOf = [&](size_t i) {
            return components[i].is_object() ? components[i].value("type", std::string()) : std::string();
        };
        // By index: the array is changed and put back while it is walked.
        for (size_t c = 0; c < components.size(); ++c) {
            const bg::ComponentType* type = bg::ComponentRegistry::Find(typeOf(c));
            if (!type) continue;
            for (const bg::ComponentNeed& need : type->needs) {
                for (size_t i = 0; i < components.size(); ++i) {
                    if (typeOf(i) != need.name) continue;
                    if (!seen_.insert(type->name + " needs " + need.name).second) break;
                    const Json saved = components;
                    components.erase(components.begin() + static_cast<long>(i));
                    out_->push_back({"needs", file, doc.dump(1), false, false, {file, path, need.name}});
                    components = saved;
                    break;
                }
            }
        }
    }

    std::vector<Mutation>* out_;
    std::set<std::string> seen_;
};

// Links (copies where links are refused) one file of the content folder into a tree.
bool LinkInto(const fs::path& content, const std::string& f, const fs::path& root) {
    std::error_code error;
    const fs::path target = root / f;
    fs::create_hard_link(content / f, target, error);
    if (error) {
        error.clear();
        fs::copy_file(content / f, target, error);
        if (error) return false;
    }
    return true;
}

// Builds a copy of the content folder from hard links. Each worker builds its copy once and changes only the
// one file of each fault in it, and back, since linking the whole folder anew for every fault cost more
// than the game's runs.
bool BuildTree(const fs::path& content, const std::vector<std::string>& files, const fs::path& root) {
    std::error_code error;
    for (const std::string& f : files) {
        fs::create_directories((root / f).parent_path(), error);
        if (!LinkInto(content, f, root)) return false;
    }
    return true;
}

// The file of a fault is unlinked before it is written, so the shipped file behind the link stays as it is.
bool Break(const fs::path& root, const Mutation& m) {
    std::error_code error;
    const fs::path target = root / m.file;
    fs::remove(target, error);
    if (error) return false;
    if (m.remove) return true;
    std::ofstream out(target, std::ios::binary);
    out << m.contents;
    return static_cast<bool>(out.flush());
}

bool Mend(const fs::path& content, const fs::path& root, const Mutation& m) {
    std::error_code error;
    fs::remove(root / m.file, error);
    return !error && LinkInto(content, m.file, root);
}

Outcome Run(const std::string& exe, const fs::path& tree, const Mutation& m) {
    int errPipe[2];
    if (pipe2(errPipe, O_CLOEXEC) != 0) return Refused("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const std::string treeText = tree.string();
    std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>("--check-content"),
                               const_cast<char*>("--content"), const_cast<char*>(treeText.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(errPipe[1]);
    if (spawned != 0) {
        close(errPipe[0]);
        return Refused("cannot start the game");
    }
    // A hang is a fault too: ten seconds of wall time is far beyond any load.
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) kill(pid, SIGKILL);
    });
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<size_t>(n));
    close(errPipe[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    done = true;
    watchdog.join();

    const double cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFSIGNALED(status)) return Refused("ended by signal " + std::to_string(WTERMSIG(status)) + ": " + err);
    if (cpu > 1.0) return Refused("took " + std::to_string(cpu) + " s of processor time");
    const int code = WEXITSTATUS(status);
    if (code == 0 && m.mayPass && err.empty()) return {true, "", "(loads: nothing needs it)\n"};
    if (code != 1) return Refused("exit status " + std::to_string(code) + ": " + err);
    if (err.empty() || err.back() != '\n' || err.find('\n') != err.size() - 1)
        return Refused("not one line: " + err);
    for (const std::string& text : m.mustName)
        if (err.find(text) == std::string::npos) return Refused("does not name \"" + text + "\": " + err);
    return {true, "", err};
}

}  // namespace

int main(int argc, char** argv) {
    std::string exe, contentArg;
    unsigned jobs = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--exe" && i + 1 < argc)
            exe = argv[++i];
        else if (a == "--content" && i + 1 < argc)
            contentArg = argv[++i];
        else if (a == "--jobs" && i + 1 < argc)
            jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
        else if (a == "--verbose")
            verbose = true;
        else {
            std::fprintf(stderr, "usage: mutation_sweep --exe BLASTGRID --content DIR [--jobs N] [--verbose]\n");
            return 2;
        }
    }
    if (exe.empty() || contentArg.empty()) return 2;
    app::RegisterGame();
    const fs::path content = fs::canonical(contentArg);

    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(content))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), content).string());
    std::sort(files.begin(), files.end());

    std::vector<Mutation> mutations;
    Generator generator(&mutations);
    for (const std::string& f : files) {
        if (f.size() < 5 || f.substr(f.size() - 5) != ".json") continue;
        const std::string text = ReadFile(content / f);
        // A file cut in half must be refused by name; its parser reports where it ends.
        mutations.push_back({"truncate", f, text.substr(0, text.size() / 2), false, false,
                             {fs::path(f).filename().string()}});
        if (f.rfind("templates/", 0) == 0) mutations.push_back({"remove", f, "", true, true, {}});
        if (f == "scene.json" || f.rfind("templates/", 0) == 0) {
            Json doc = Json::parse(text);
            generator.Document(f, doc);
        }
    }

    char pattern[] = "/tmp/blastgrid-mutation-XXXXXX";
    const fs::path base = fs::path(mkdtemp(pattern));
    std::atomic<size_t> next{0};
    std::mutex report;
    std::map<std::string, std::pair<int, int>> byKind;  // kind -> (run, failed)
    int failures = 0;
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < jobs; ++w) {
        workers.emplace_back([&, w] {
            const fs::path tree = base / std::to_string(w);
            bool built = BuildTree(content, files, tree);
            for (size_t i; (i = next++) < mutations.size();) {
                const Mutation& m = mutations[i];
                Outcome o = built && Break(tree, m) ? Run(exe, tree, m) : Refused("cannot build the content tree");
                built = built && Mend(content, tree, m);
                std::lock_guard<std::mutex> lock(report);
                auto& [run, failed] = byKind[m.kind];
                ++run;
                if (!o.ok) {
                    ++failed;
                    ++failures;
                    std::fprintf(stderr, "FAIL %s %s: %s\n", m.kind.c_str(), m.file.c_str(), o.why.c_str());
                } else if (verbose) {
                    std::fprintf(stderr, "ok   %s %s: %s", m.kind.c_str(), m.file.c_str(), o.message.c_str());
                }
            }
        });
    }
    for (auto& t : workers) t.join();
    fs::remove_all(base);

    std::printf("mutation_sweep: %zu mutations, %d refused badly:", mutations.size(), failures);
    for (const auto& [kind, counts] : byKind) std::printf(" %s %d/%d", kind.c_str(), counts.second, counts.first);
    std::printf(" (failed/run)\n");
    return failures == 0 ? 0 : 1;
}
