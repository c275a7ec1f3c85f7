// SPDX-License-Identifier: BSD-3-Clause
// The shared module, loaded at run time by name, exports exactly the
// functions of its export list (module/exports.inc) and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "lorvane.h"
#include "module/exports.h"
#include "module/module_loader.h"

namespace {

using lorvane::tools::Module;

// Gathers the export list into a set, so duplicate entries collapse and the comparison with nm's
// output below ignores order.
std::set<std::string> exportList() {
    std::set<std::string> names;
    for (const auto& e : lorvane::module::exports) names.insert(e.name);
    return names;
}

TEST(ModuleExports, EveryExportBindsByName) {
    Module module;
    // The test stops here if the module cannot be opened, and reports the loader's last error.
    ASSERT_TRUE(module.open(LORVANE_MODULE_PATH)) << Module::lastError();
    for (const auto& name : exportList()) EXPECT_NE(module.symbol(name.c_str()), nullptr) << name;
}

TEST(ModuleExports, InternalAndUnknownNamesAreNotExported) {
    Module module;
    ASSERT_TRUE(module.open(LORVANE_MODULE_PATH)) << Module::lastError();
    // Near-miss spellings of exported names, internal helpers and platform entry points must all
    // fail to resolve.
    for (const char* name : {"NIG_Prob_BS_style", "cdfn", "besselK1", "BesselK0", "DllMain", "main"})
        EXPECT_EQ(module.symbol(name), nullptr) << name;
}

TEST(ModuleExports, BoundFunctionsAreTheLibrarysFunctions) {
    Module module;
    ASSERT_TRUE(module.open(LORVANE_MODULE_PATH)) << Module::lastError();
    typedef double(LORVANE_CALL * Function1)(double);
    const auto boundCdf = module.bind<Function1>("cdfN");
    ASSERT_NE(boundCdf, nullptr);
    // The comparison is exact: the bound symbol must return the same doubles as the statically
    // linked cdfN, far tail included.
    for (double x : {-40.0, -7.07106781186547, -1.5, 0.0, 1.96, 8.0})
        EXPECT_EQ(boundCdf(x), cdfN(x)) << x;
}

#if !defined(_WIN32)
// The dynamic symbol table, read with nm, defines exactly the export list.
TEST(ModuleExports, DynamicSymbolTableIsExactlyTheExportList) {
    // The --defined-only flag leaves out undefined symbols the module imports, so only what it
    // provides is listed.
    const std::string command = std::string("nm -D --defined-only ") + LORVANE_MODULE_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> defined;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
        // Each symbol's name is the last space-separated field of its line, and lines without a
        // space are skipped.
        const auto lastSpace = s.find_last_of(' ');
        if (lastSpace != std::string::npos) defined.insert(s.substr(lastSpace + 1));
    }
    // A nonzero status means nm failed, so an empty set is not taken as a result.
    ASSERT_EQ(pclose(pipe), 0) << command;
    EXPECT_EQ(defined, exportList());
}
#endif

}  // namespace
