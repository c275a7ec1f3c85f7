// SPDX-License-Identifier: BSD-3-Clause
// lorvane: evaluate the module's functions and price options from a terminal.
//
// The module is loaded at run time and its functions bound by name, as a
// host program does; the worked-out inputs (martingale drift, safe upper
// limit), which the module does not export, come from the static library.
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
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
#include "cli/cli_error.h"
#include "cli/commands/arguments.h"
#include "cli/commands/command_output.h"
#include "cli/commands/commands.h"
#include "cli/commands/companion_library.h"
#include "cli/output_file.h"
#include "cli/csv.h"
#include "cli/row_validation.h"
#include "lorvane.h"
#include "lorvane_inputs.h"
#include "module/exports.h"
#include "module/module_loader.h"

namespace {

using lorvane::module::Export;
using lorvane::tools::Arguments;
using lorvane::tools::Error;
using lorvane::tools::exitModule;
using lorvane::tools::Module;
using lorvane::tools::RowProblem;

const std::string priceUsage =
    "price reads CSV (FILE.csv, or - for standard input) whose header names the\n"
    "columns S,K,T,r,alpha,beta,delta and optionally mu and upper, in any case and\n"
    "order among other columns, and writes every row back in its order with a\n"
    "price column (a price column present is replaced). Missing or empty mu and\n"
    "upper are worked out per row (martingale_mu, safe_upper with TOL, default\n"
    "1e-12). A row with T = 0 is priced at its intrinsic value, max(S - K, 0).\n"
    "A book may also name q (dividend yield) and type (call or put): it is then\n"
    "priced by the companion library, mu is the drift for r - q, and a put's limit\n"
    "is lower (worked out as upper is, where absent or empty, and written in a\n"
    "lower column); a put with T = 0 is priced at max(K - S, 0).\n"
    "A row that describes no option (S or K not above 0, T below 0, delta not\n"
    "above 0, alpha not above |beta| or |beta + 1|, a value not finite, the law's\n"
    "location mu T, given or worked out, beyond +-700, a call's upper not above\n"
    "ln(K/S), a put's lower not below it, a type other than call or put) stops\n"
    "the run with status 2 and 'line N: column: why' before\n"
    "anything is written; --skip-invalid writes it with an empty price and the\n"
    "reason in a reason column, and counts such rows on stderr. A row that passes\n"
    "the checks but is priced nan is written, named on stderr with the step that\n"
    "gave no value, and the run ends with status 1.\n"
    "  --threads N     price on N threads (default: every core)\n"
    "  --tol TOL       tail mass left beyond the worked-out upper limits\n"
    "  --skip-invalid  skip impossible rows instead of stopping\n"
    "  -o OUT.csv      write OUT.csv (whole, or not at all) instead of stdout;\n"
    "                  also --output OUT.csv\n"
    "Progress goes to stderr when it is a terminal.\n";

// The usage text: the module's functions from its export list (a function
// of one argument takes several, each evaluated), then the worked-out inputs
// and the book pricer.
std::string makeUsageText() {
    constexpr std::size_t descriptionColumn = 45;
    std::string text =
        "usage: lorvane FUNCTION [--unchecked] [-o OUT] ARG...\n"
        "       lorvane price [--threads N] [--tol TOL] [--skip-invalid] [-o OUT.csv] FILE.csv\n"
        "       lorvane COMMAND --help | --help | --version\n"
        "\n"
        "Every command that writes results takes -o FILE (or --output FILE): the file\n"
        "is written whole, or not at all, instead of standard output.\n"
        "Every command that reads CSV reads it alike: LF or CRLF line endings; a UTF-8\n"
        "byte-order mark, blank lines and lines starting with # skipped; column names\n"
        "in any case.\n"
        "Exit status: 0 done; 1 done, but part of the result has no answer (nan, a fit\n"
        "that did not converge, a price outside the no-arbitrage bounds); 2 bad\n"
        "arguments or a malformed input file (nothing is written); 3 the module or the\n"
        "companion library cannot be loaded or lacks a function. Messages go to\n"
        "standard error as 'lorvane: COMMAND: ARGUMENT: why' or 'lorvane: line N:\n"
        "COLUMN: why'.\n"
        "\n"
        "functions (one result per line, 17 significant digits; arguments outside the\n"
        "function's domain are refused, or with --unchecked passed to it as they are):\n";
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
        "\n" + priceUsage +
        "\n"
        "The module is taken from $LORVANE_LIBRARY, else from beside this program,\n"
        "else from the installation's library directory, else from the system's\n"
        "library path.\n";
    text += lorvane::tools::companionUsage;
    return text;
}

const std::string usageText = makeUsageText();

Error usageError(const std::string& message) { return {message, lorvane::tools::exitUsage, true}; }


bool openModule(Module& module, Error& error) {
#if defined(LORVANE_BIN_TO_LIB)
    if (module.openDefault(LORVANE_BIN_TO_LIB)) return true;
#else
    if (module.openDefault()) return true;
#endif
    error = {std::string("cannot load the module ") + lorvane::tools::moduleFileName + ": " + Module::lastError(),
             exitModule};
    return false;
}

void* bindExport(const Module& module, const char* name, Error& error) {
    void* f = module.symbol(name);
    if (!f) error = {"the module " + module.path() + " does not export " + name, exitModule};
    return f;
}

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool priceTable(const std::string& source, const std::string& target, lorvane::tools::BookSettings settings,
                Error& error) {
    File opened;
    std::FILE* in = stdin;
    if (source != "-") {
        opened.reset(std::fopen(source.c_str(), "rb"));
        if (!opened) {
            error = {"cannot read " + source + ": " + std::strerror(errno)};
            return false;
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
            error = {std::string("cannot create a temporary file: ") + std::strerror(errno)};
            return false;
        }
    }
    long rows = 0;
    bool needsCompanion = false;
    if (!lorvane::tools::checkBook(in, spool.get(), rows, error, settings.skipInvalid, &needsCompanion)) {
        // A read that failed (a directory, an I/O error) is said as such, as
        // the other commands say it, not as a book without a header.
        if (std::ferror(in)) error = {"cannot read " + (source == "-" ? std::string("standard input") : source) + ": " +
                                      std::strerror(errno)};
        return false;
    }
    std::FILE* again = spool ? spool.get() : in;
    std::rewind(again);

    Module module;
    if (!openModule(module, error)) return false;
    const auto call = reinterpret_cast<lorvane::tools::CallPrice>(bindExport(module, "NIG_Call_BS_style", error));
    if (!call) return false;
    // Puts and dividend yields (a q or type column) come from the companion.
    lorvane::tools::Companion companion;
    if (needsCompanion) {
        if (!companion.open(error)) return false;
        auto& c = settings.companion;
        c.call = companion.bind<lorvane::tools::OptionPrice>("lorvane_nig_call", error);
        c.put = c.call ? companion.bind<lorvane::tools::OptionPrice>("lorvane_nig_put", error) : nullptr;
        c.lower = c.put ? companion.bind<lorvane::tools::SafeLimit>("lorvane_safe_lower", error) : nullptr;
        if (!c.lower) return false;
    }
    settings.progress = isatty(fileno(stderr)) != 0;
    lorvane::tools::OutputFile output;
    std::string why;
    if (!target.empty() && !output.open(target, why)) {
        error = {"cannot write " + target + ": " + why};
        return false;
    }
    long skipped = 0;
    std::vector<std::string> noValue;
    if (!lorvane::tools::priceBook(again, target.empty() ? stdout : output.stream(), call, rows, settings, error,
                                   &skipped, &noValue))
        return false;
    if (!target.empty() && !output.commit(why)) {
        error = {"cannot write " + target + ": " + why};
        return false;
    }
    if (skipped > 0)
        std::fprintf(stderr, "%s: skipped %ld impossible row%s (see the reason column)\n", lorvane::tools::programName,
                     skipped, skipped == 1 ? "" : "s");
    // Every row is written; those priced nan are named (the first few) and
    // counted, and the run is not a success.
    if (noValue.empty()) return true;
    constexpr std::size_t named = 10;
    for (std::size_t i = 0; i < noValue.size() && i < named; ++i)
        std::fprintf(stderr, "%s: %s\n", lorvane::tools::programName, noValue[i].c_str());
    error = {std::to_string(noValue.size()) + " of " + std::to_string(rows) + " prices have no value: their price is nan" +
                 (noValue.size() > named ? " (the first " + std::to_string(named) + " named above)" : ""),
             lorvane::tools::exitData};
    return false;
}

// price [--threads N] [--tol TOL] [--skip-invalid] [-o OUT] FILE
bool runPrice(const Arguments& given, Error& error) {
    const std::string command = "price";
    lorvane::tools::BookSettings settings;
    const unsigned cores = std::thread::hardware_concurrency();
    settings.threads = cores > 0 ? cores : 1;
    settings.tol = LORVANE_SAFE_UPPER_TOL;
    Arguments args = given, files;
    std::string target;
    if (!lorvane::tools::takeOutputOption(command, args, target, error)) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--skip-invalid") {
            settings.skipInvalid = true;
            continue;
        }
        if (arg != "--threads" && arg != "--tol") {
            files.push_back(arg);
            continue;
        }
        if (i + 1 == args.size()) {
            error = lorvane::tools::argumentError(command, arg, "needs a value");
            return false;
        }
        const std::string& value = args[++i];
        double v;
        if (!lorvane::csv::parseNumber(value, v)) {
            error = lorvane::tools::argumentError(command, arg, lorvane::tools::notANumber(value));
            return false;
        }
        const bool threads = arg == "--threads";
        if (threads ? !(v >= 1 && v <= 1024) || v != std::floor(v) : !(v > 0 && v < 1)) {
            error = lorvane::tools::valueError(
                command, {arg, std::string(threads ? "must be a whole number from 1 to 1024"
                                                   : "must be a number between 0 and 1") +
                                   "; got " + lorvane::csv::formatShortest(v)});
            return false;
        }
        if (threads)
            settings.threads = static_cast<unsigned>(v);
        else
            settings.tol = v;
    }
    std::string source;
    if (!lorvane::tools::oneInputFile(command, files, source, error)) return false;
    return priceTable(source, target, settings, error);
}

// The worked-out inputs, from the static library.
double martingaleMu(const std::vector<double>& a) { return lorvane::martingale_mu(a[0], a[1], a[2], a[3]); }

double safeUpper(const std::vector<double>& a) {
    return lorvane::safe_upper(a[0], a[1], a[2], a[3], a[4], a.size() > 5 ? a[5] : LORVANE_SAFE_UPPER_TOL);
}

// The domain of each function, checked before it is called so that an
// impossible input is refused with its reason (cli/row_validation.h) rather
// than answered with nan or, worse, a finite number: pdfNIG with delta < 0 is
// negative, a call with its upper limit below ln(K/S) integrates backwards.
bool anyNumber(const std::vector<double>&, RowProblem&) { return true; }

bool positiveArguments(const std::vector<double>& x, RowProblem& problem) {
    for (std::size_t i = 0; i < x.size(); ++i)
        if (!(x[i] > 0)) {
            problem = {lorvane::tools::nthName("x", i, x.size()),
                       "must be above 0; got " + lorvane::csv::formatShortest(x[i])};
            return false;
        }
    return true;
}

bool densityLaw(const std::vector<double>& v, RowProblem& problem) {  // x, alpha, beta, delta, mu
    return lorvane::tools::checkLaw(v[1], v[2], v[3], problem) && lorvane::tools::checkFinite("mu", v[4], problem);
}

bool kernelLaw(const std::vector<double>& v, RowProblem& problem) {  // alpha, beta, delta, mu, x
    return lorvane::tools::checkLaw(v[0], v[1], v[2], problem) && lorvane::tools::checkFinite("mu", v[3], problem);
}

bool callInputs(const std::vector<double>& v, RowProblem& problem) {  // S, K, T, r, alpha, beta, delta, mu, upper
    std::array<double, 9> row;
    std::copy(v.begin(), v.end(), row.begin());
    // The module's call needs a time to maturity (the book pricer prices
    // T = 0 at its intrinsic value itself).
    return lorvane::tools::checkOptionRow(row, true, true, problem) &&
           lorvane::tools::checkPositive("T", v[2], problem);
}

bool driftInputs(const std::vector<double>& v, RowProblem& problem) {  // r, alpha, beta, delta
    return lorvane::tools::checkFinite("r", v[0], problem) && lorvane::tools::checkLaw(v[1], v[2], v[3], problem) &&
           lorvane::tools::checkPriceableLaw(v[1], v[2], problem);
}

bool limitInputs(const std::vector<double>& v, RowProblem& problem) {  // alpha, beta, delta, mu, T [, tol]
    if (!lorvane::tools::checkLaw(v[0], v[1], v[2], problem) ||
        !lorvane::tools::checkPriceableLaw(v[0], v[1], problem) || !lorvane::tools::checkFinite("mu", v[3], problem) ||
        !lorvane::tools::checkPositive("T", v[4], problem))
        return false;
    if (v.size() < 6 || (v[5] > 0 && v[5] < 1)) return true;
    problem = {"tol", "must be a number between 0 and 1; got " + lorvane::csv::formatShortest(v[5])};
    return false;
}

// The commands taking numbers: each export of the module and each
// worked-out input, with how many numbers they take, their names and their
// domain.
struct NumericCommand {
    std::string name;
    std::size_t fewest, most;
    std::vector<std::string> arguments;  // a function of one argument: its one name
    const Export* entry;                 // an export of the module, or null
    double (*run)(const std::vector<double>&);
    bool (*check)(const std::vector<double>&, RowProblem&);
};

std::vector<std::string> splitNames(const char* list) {
    std::vector<std::string> names(1);
    for (const char* c = list; *c; ++c) {
        if (*c == ',')
            names.emplace_back();
        else if (*c != ' ')
            names.back() += *c;
    }
    return names;
}

std::vector<NumericCommand> numericCommands() {
    std::vector<NumericCommand> commands;
    for (const Export& e : lorvane::module::exports) {
        const std::string name = e.name;
        const auto check = name == "BesselK1"            ? positiveArguments
                           : name == "pdfNIG"            ? densityLaw
                           : name == "theIntegrand_BS_style" ? kernelLaw
                           : name == "NIG_Call_BS_style" ? callInputs
                                                         : anyNumber;
        commands.push_back(
            {name, e.arity, e.arity == 1 ? std::size_t(-1) : e.arity, splitNames(e.arguments), &e, nullptr, check});
    }
    commands.push_back({"martingale_mu", 4, 4, {"r", "alpha", "beta", "delta"}, nullptr, martingaleMu, driftInputs});
    commands.push_back(
        {"safe_upper", 5, 6, {"alpha", "beta", "delta", "mu", "T", "tol"}, nullptr, safeUpper, limitInputs});
    return commands;
}

std::string countText(const NumericCommand& c) {
    if (c.most == std::size_t(-1)) return "one or more arguments";
    if (c.fewest == c.most) return std::to_string(c.fewest) + " arguments";
    return std::to_string(c.fewest) + " or " + std::to_string(c.most) + " arguments";
}

// FUNCTION [--unchecked] [-o OUT] ARG...: a function of one argument at
// each argument in turn, any other once; every result is written (nan
// included) before a nan from numbers is reported.
bool runNumericCommand(const NumericCommand& c, const Arguments& given, Error& error) {
    Arguments args;
    std::string target;
    bool unchecked = false;
    for (const std::string& a : given)
        if (a == "--unchecked")
            unchecked = true;
        else
            args.push_back(a);
    if (!lorvane::tools::takeOutputOption(c.name, args, target, error)) return false;
    for (const std::string& a : args)
        if (lorvane::tools::looksLikeOption(a)) {
            error = lorvane::tools::unknownOption(c.name, a);
            return false;
        }
    if (args.size() < c.fewest || args.size() > c.most) {
        error = lorvane::tools::countError(c.name, countText(c), args.size());
        return false;
    }
    std::vector<double> values(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string name =
            c.arguments.size() == 1 ? lorvane::tools::nthName(c.arguments[0], i, args.size()) : c.arguments[i];
        if (!lorvane::tools::readNumber(c.name, name, args[i], values[i], error)) return false;
    }
    RowProblem problem;
    if (!unchecked && !c.check(values, problem)) {
        error = lorvane::tools::valueError(c.name, problem);
        return false;
    }
    std::vector<double> results;
    if (c.entry) {
        Module module;
        if (!openModule(module, error)) return false;
        void* symbol = bindExport(module, c.entry->name, error);
        if (!symbol) return false;
        const std::size_t calls = c.entry->arity == 1 ? values.size() : 1;
        for (std::size_t k = 0; k < calls; ++k)
            results.push_back(lorvane::module::call(symbol, c.entry->arity, &values[k]));
    } else {
        results.push_back(c.run(values));
    }
    std::string out;
    for (double r : results) out += lorvane::csv::formatNumber(r) + "\n";
    if (!lorvane::tools::writeCommandOutput(target, out, error)) return false;
    // A NaN argument answers nan; a nan from numbers that passed the checks
    // is marked as no answer.
    const bool perArgument = results.size() == values.size() && c.most == std::size_t(-1);
    for (std::size_t k = 0; k < results.size() && !unchecked; ++k) {
        bool fromNaN = false;
        for (std::size_t i = perArgument ? k : 0; i < (perArgument ? k + 1 : values.size()); ++i)
            fromNaN = fromNaN || std::isnan(values[i]);
        if (std::isnan(results[k]) && !fromNaN) {
            error = lorvane::tools::noValue(c.name, c.entry ? "the module" : "the library");
            return false;
        }
    }
    return true;
}

bool isHelp(const std::string& arg) { return arg == "--help" || arg == "-h"; }

// The usage of one command: price's section, or a function's or companion
// command's line.
bool printCommandHelp(const std::string& command, std::FILE* out) {
    if (command == "price") {
        std::fprintf(out, "usage: lorvane price [--threads N] [--tol TOL] [--skip-invalid] [-o OUT.csv] FILE.csv\n\n%s",
                     priceUsage.c_str());
        return true;
    }
    std::vector<std::string> names = {"cdf", "sf", "ppf", "isf", "fit", "greeks", "iv", "calibrate"};
    for (const NumericCommand& c : numericCommands()) names.push_back(c.name);
    for (const std::string& name : names) {
        if (command != name) continue;
        // The command's own line of the usage text.
        const std::size_t at = usageText.find("\n  " + name + " ");
        if (at == std::string::npos) return false;
        std::size_t end = usageText.find('\n', at + 1);
        // A description set on the next line belongs to it too, as do the
        // continuation lines indented to the description column.
        while (end != std::string::npos && usageText.compare(end + 1, 4, "    ") == 0) end = usageText.find('\n', end + 1);
        std::fprintf(out, "usage: lorvane %s\n", usageText.substr(at + 3, end - at - 3).c_str());
        // The options that the line leaves to the usage's header.
        const bool function = name != "fit" && name != "greeks" && name != "iv" && name != "calibrate";
        if (function && name != "cdf" && name != "sf" && name != "ppf" && name != "isf")
            std::fputs("  --unchecked       pass the arguments as they are (no domain checks), status 0\n", out);
        if (function) std::fputs("  -o OUT            write OUT (whole, or not at all) instead of stdout; also --output\n", out);
        return true;
    }
    return false;
}

bool runCommand(const std::string& command, const std::vector<std::string>& args, Error& error) {
    for (const std::string& arg : args)
        if (isHelp(arg) && printCommandHelp(command, stdout)) return true;
    if (command == "price") return runPrice(args, error);
    // The companion's commands (cli/commands/).
    if (command == "cdf" || command == "sf" || command == "ppf" || command == "isf")
        return lorvane::tools::runDistributionValue(command, args, error);
    if (command == "fit") return lorvane::tools::runFit(args, error);
    if (command == "greeks") return lorvane::tools::runGreeks(args, error);
    if (command == "iv") return lorvane::tools::runImpliedVol(args, error);
    if (command == "calibrate") return lorvane::tools::runCalibrate(args, error);
    for (const NumericCommand& c : numericCommands())
        if (command == c.name) return runNumericCommand(c, args, error);
    error = usageError("unknown function or command '" + command + "'");
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    Error error;
    if (argc < 2) {
        error = usageError("no command given");
    } else {
        const std::string command = argv[1];
        if (command == "-h" || command == "--help" || command == "help") {
            std::fputs(usageText.c_str(), stdout);
            return lorvane::tools::exitSuccess;
        }
        if (command == "--version" || command == "-V") {
            std::printf("%s %s\n", lorvane::tools::programName, LORVANE_VERSION_STRING);
            return lorvane::tools::exitSuccess;
        }
        if (runCommand(command, std::vector<std::string>(argv + 2, argv + argc), error))
            return lorvane::tools::exitSuccess;
        // A mistake in a known command's line is followed by that command's
        // usage, any other by the whole usage text.
        std::fprintf(stderr, "%s\n", error.text().c_str());
        if (error.showUsage && !printCommandHelp(command, stderr)) std::fputs(usageText.c_str(), stderr);
        return error.status;
    }
    std::fprintf(stderr, "%s\n%s", error.text().c_str(), error.showUsage ? usageText.c_str() : "");
    return error.status;
}
