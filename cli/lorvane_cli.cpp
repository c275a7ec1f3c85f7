// lorvane: evaluate the module's functions and price options from a terminal.
//
// The module is loaded at run time and its functions bound by name, as a
// host program does; the worked-out inputs (martingale drift, safe upper
// limit), which the module does not export, come from the static library.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "book_pricer.h"
#include "lorvane.h"
#include "lorvane_inputs.h"
#include "module/exports.h"
#include "module/module_loader.h"
#include "option_table.h"

namespace {

using lorvane::tools::Module;

using lorvane::module::Export;

constexpr int exitUsage = 2;
constexpr int exitModule = 3;

// The usage text: the module's functions from its export list (a function
// of one argument takes several, each evaluated), then the worked-out inputs
// and the book pricer.
std::string makeUsageText() {
    constexpr std::size_t descriptionColumn = 45;
    std::string text =
        "usage: lorvane FUNCTION ARG...\n"
        "       lorvane price [--threads N] [--tol TOL] FILE.csv   (or - for standard input)\n"
        "\n"
        "functions (one result per line, 17 significant digits):\n";
    for (const Export& e : lorvane::module::exports) {
        std::string line = std::string("  ") + e.name + " ";
        for (const char* c = e.arity == 1 ? "X..." : e.arguments; *c; ++c)
            if (*c != ',') line += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        if (line.size() < descriptionColumn)
            line.resize(descriptionColumn, ' ');
        else
            line += "\n" + std::string(descriptionColumn, ' ');
        text += line + e.description + "\n";
    }
    text +=
        "  martingale_mu R ALPHA BETA DELTA           drift making the discounted price a martingale\n"
        "  safe_upper ALPHA BETA DELTA MU T [TOL]     smallest upper leaving at most TOL (default 1e-12)\n"
        "                                             of the horizon and tilted laws beyond it\n"
        "\n"
        "price reads CSV whose header names the columns S,K,T,r,alpha,beta,delta and\n"
        "optionally mu and upper, in any order among other columns, and writes every\n"
        "row back in its order with a price column (a price column present is\n"
        "replaced). Missing mu and upper are worked out (martingale_mu, safe_upper\n"
        "with TOL) and written before the price. --threads N prices on N threads\n"
        "(default: every core). Progress goes to stderr when it is a terminal.\n"
        "The module is taken from $LORVANE_LIBRARY, else from beside this program,\n"
        "else from the system's library path.\n";
    return text;
}

const std::string usageText = makeUsageText();

int usageError(const std::string& message) {
    std::fprintf(stderr, "lorvane: %s\n%s", message.c_str(), usageText.c_str());
    return exitUsage;
}

// 17 significant digits reproduce every double exactly; NaN prints as
// "nan" whatever its sign bit.
std::string formatValue(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

bool parseArguments(int argc, char** argv, int first, std::vector<double>& values,
                    std::string& error) {
    for (int i = first; i < argc; ++i) {
        double v;
        if (!lorvane::tools::parseNumber(argv[i], v)) {
            error = std::string("not a number: '") + argv[i] + "'";
            return false;
        }
        values.push_back(v);
    }
    return true;
}

// The worked-out inputs, from the static library.
int evaluateInput(const std::string& name, const std::vector<double>& a) {
    const double v = name == "martingale_mu"
                         ? lorvane::martingale_mu(a[0], a[1], a[2], a[3])
                         : lorvane::safe_upper(a[0], a[1], a[2], a[3], a[4],
                                               a.size() > 5 ? a[5] : LORVANE_SAFE_UPPER_TOL);
    std::printf("%s\n", formatValue(v).c_str());
    return 0;
}

bool openModule(Module& module) {
    if (module.openDefault()) return true;
    std::fprintf(stderr, "lorvane: cannot load the module %s: %s\n",
                 lorvane::tools::moduleFileName, Module::lastError().c_str());
    return false;
}

void* bindOrReport(const Module& module, const char* name) {
    void* f = module.symbol(name);
    if (!f) std::fprintf(stderr, "lorvane: the module %s does not export %s\n",
                         module.path().c_str(), name);
    return f;
}

// Evaluates an export of the module: a function of one argument at each
// argument in turn, any other once.
int evaluate(const Export& entry, const std::vector<double>& args) {
    Module module;
    if (!openModule(module)) return exitModule;
    void* symbol = bindOrReport(module, entry.name);
    if (!symbol) return exitModule;
    const std::size_t calls = entry.arity == 1 ? args.size() : 1;
    for (std::size_t k = 0; k < calls; ++k)
        std::printf("%s\n", formatValue(lorvane::module::call(symbol, entry.arity, &args[k])).c_str());
    return 0;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

int priceTable(const std::string& source, lorvane::tools::BookSettings settings) {
    File opened;
    std::FILE* in = stdin;
    if (source != "-") {
        opened.reset(std::fopen(source.c_str(), "rb"));
        if (!opened) {
            std::fprintf(stderr, "lorvane: cannot read %s: %s\n", source.c_str(),
                         std::strerror(errno));
            return exitUsage;
        }
        in = opened.get();
    }
    // The whole book is checked before anything is priced, so a malformed
    // row stops the run before any output; an input that cannot be read
    // twice (a pipe) is copied aside during the check.
    File spool;
    if (std::fseek(in, 0, SEEK_CUR) != 0) {
        spool.reset(std::tmpfile());
        if (!spool) {
            std::fprintf(stderr, "lorvane: cannot create a temporary file: %s\n",
                         std::strerror(errno));
            return exitUsage;
        }
    }
    long rows = 0;
    std::string error;
    if (!lorvane::tools::checkBook(in, spool.get(), rows, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exitUsage;
    }
    std::FILE* again = spool ? spool.get() : in;
    std::rewind(again);

    Module module;
    if (!openModule(module)) return exitModule;
    const auto call = reinterpret_cast<lorvane::tools::CallPrice>(bindOrReport(module, "NIG_Call_BS_style"));
    if (!call) return exitModule;
    settings.progress = isatty(fileno(stderr)) != 0;
    if (!lorvane::tools::priceBook(again, stdout, call, rows, settings, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return exitUsage;
    }
    return 0;
}

// Reads the options of price: [--threads N] [--tol TOL] FILE.
bool parsePriceOptions(int argc, char** argv, lorvane::tools::BookSettings& settings,
                       std::string& source, std::string& error) {
    const unsigned cores = std::thread::hardware_concurrency();
    settings.threads = cores > 0 ? cores : 1;
    settings.tol = LORVANE_SAFE_UPPER_TOL;
    std::vector<std::string> files;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg != "--threads" && arg != "--tol") {
            files.push_back(arg);
            continue;
        }
        if (i + 1 == argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        double v;
        if (arg == "--threads") {
            if (!lorvane::tools::parseNumber(value, v) || !(v >= 1 && v <= 1024) ||
                v != std::floor(v)) {
                error = "--threads takes a whole number from 1 to 1024, got '" + value + "'";
                return false;
            }
            settings.threads = static_cast<unsigned>(v);
        } else {
            if (!lorvane::tools::parseNumber(value, v) || !(v > 0 && v < 1)) {
                error = "--tol takes a number between 0 and 1, got '" + value + "'";
                return false;
            }
            settings.tol = v;
        }
    }
    if (files.size() != 1) {
        error = "price takes exactly one file name (or -)";
        return false;
    }
    source = files[0];
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command given");
    const std::string command = argv[1];
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(usageText.c_str(), stdout);
        return 0;
    }
    if (command == "price") {
        lorvane::tools::BookSettings settings;
        std::string source, error;
        if (!parsePriceOptions(argc, argv, settings, source, error)) return usageError(error);
        return priceTable(source, settings);
    }
    if (command == "martingale_mu" || command == "safe_upper") {
        const int given = argc - 2;
        const bool drift = command == "martingale_mu";
        if (drift ? given != 4 : (given < 5 || given > 6))
            return usageError(command + (drift ? " takes 4 arguments, got " : " takes 5 or 6 arguments, got ") +
                              std::to_string(given));
        std::vector<double> args;
        std::string error;
        if (!parseArguments(argc, argv, 2, args, error)) return usageError(error);
        return evaluateInput(command, args);
    }
    for (const Export& entry : lorvane::module::exports) {
        if (command != entry.name) continue;
        const std::size_t given = static_cast<std::size_t>(argc - 2);
        if (entry.arity == 1 && given < 1)
            return usageError(command + " takes one or more arguments");
        if (entry.arity != 1 && given != entry.arity)
            return usageError(command + " takes " + std::to_string(entry.arity) +
                              " arguments, got " + std::to_string(given));
        std::vector<double> args;
        std::string error;
        if (!parseArguments(argc, argv, 2, args, error)) return usageError(error);
        return evaluate(entry, args);
    }
    return usageError("unknown function or command '" + command + "'");
}
