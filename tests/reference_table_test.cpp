// SPDX-License-Identifier: BSD-3-Clause
// The reference-table checker reports every row out of bounds, each by its
// line and parameters, and skips comments and rows its bound leaves out.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>

#include "reference_table.h"

namespace {

using lorvane::test::checkReferenceTable;
using lorvane::test::ReferenceCheck;
using lorvane::test::relativeWithin;

// Parses the text with lorvane::csv::readTable from an in-memory stream, so each test keeps its
// whole table inline.
lorvane::test::ReferenceTable parse(const std::string& text) {
    std::istringstream in(text);
    return lorvane::csv::readTable(in);
}

TEST(ReferenceTable, ReportsEveryBadRowByItsLine) {
    const auto table = parse(
        "# squares\n"
        "x,square\n"
        "0x1p+1,4.0\n"
        "3,9.5\n"
        "\n"
        "4,16\n"
        "5,24\n");
    // A relative bound of 1e-15 lets only exact squares pass. 9 against 9.5 is off by about 5% and
    // 25 against 24 by about 4%, so both rows fail.
    const ReferenceCheck square{{"x"}, "square", [](const auto& v) { return v[0] * v[0]; }, relativeWithin(1e-15L)};
    const auto report = checkReferenceTable(table, square);
    EXPECT_EQ(report.checked, 4u);
    ASSERT_EQ(report.failures.size(), 2u) << report.summary();
    EXPECT_EQ(report.failures[0].rfind("line 4 (x 3): 9 against 9.5", 0), 0u) << report.failures[0];
    EXPECT_EQ(report.failures[1].rfind("line 7 (x 5): 25 against 24", 0), 0u) << report.failures[1];
    EXPECT_EQ(report.worstRelativeRow, "line 4 (x 3)");
}

TEST(ReferenceTable, RowsOfOneKindByPosition) {
    const auto table = parse(
        "kind,inputs...,value\n"
        "sum,1,2,3\n"
        "product,2,3,7\n"
        "sum,2,2,5\n");
    // The last two fields select rows whose first field is "sum" and read two inputs by position,
    // so the product row is not checked. The inputs are then named "#1" and "#2". A bound of 0
    // needs an exact result: 1+2=3 passes and 2+2=4 against 5 fails.
    const ReferenceCheck sum{{}, "", [](const auto& v) { return v[0] + v[1]; }, relativeWithin(0), "sum", 2};
    const auto report = checkReferenceTable(table, sum);
    EXPECT_EQ(report.checked, 2u);
    ASSERT_EQ(report.failures.size(), 1u) << report.summary();
    EXPECT_EQ(report.failures[0].rfind("line 4 (#1 2, #2 2): 4 against 5", 0), 0u) << report.failures[0];
}

TEST(ReferenceTable, AnInfiniteBoundLeavesTheRowOut) {
    const auto table = parse("x,y\n1,5\n2,2\n");
    // The bound is infinite for x 1, so the row "1,5" is not checked even though 1 differs from 5.
    // For x 2 the bound is 0, and 2 equals 2, so one row is checked and none fails.
    const ReferenceCheck identity{{"x"}, "y", [](const auto& v) { return v[0]; },
                                  [](const std::vector<double>& v, long double) {
                                      return v[0] < 2 ? std::numeric_limits<long double>::infinity() : 0.0L;
                                  }};
    const auto report = checkReferenceTable(table, identity);
    EXPECT_EQ(report.checked, 1u);
    EXPECT_TRUE(report.failures.empty()) << report.summary();
}

}  // namespace
