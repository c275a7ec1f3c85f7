// SPDX-License-Identifier: BSD-3-Clause
#include "book_pricer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "line_reader.h"
#include "lorvane_inputs.h"
#include "option_table.h"

namespace lorvane::tools {

namespace {

// Rows read, priced and written per round; a fixed amount of memory.
constexpr size_t rowsPerThreadAndRound = 2048;
// Rows a thread takes at a time: small enough to share out uneven costs.
constexpr size_t rowsPerTake = 32;

using csv::appendNumber;
using csv::splitFields;

// Worked-out values of recent rows, keyed by the bits of their arguments:
// books repeat a few laws and maturities over many strikes, and safe_upper
// costs several prices.
template <size_t n>
class Memo {
public:
    template <class Compute>
    double get(const std::array<double, n>& key, Compute compute) {
        // Round values such as 0.25 or 15 differ only in their high bits: each
        // bit pattern goes through a full 64-bit mix (MurmurHash3's finaliser).
        std::uint64_t h = 0;
        for (double k : key) {
            std::uint64_t bits;
            std::memcpy(&bits, &k, sizeof bits);
            h ^= bits;
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdu;
            h ^= h >> 33;
            h *= 0xc4ceb9fe1a85ec53u;
            h ^= h >> 33;
        }
        // A few neighbouring slots per key, so that keys that meet in one slot
        // do not evict each other in turn.
        const size_t first = h % entries_.size();
        Entry* slot = nullptr;
        for (size_t i = 0; i < ways; ++i) {
            Entry& e = entries_[(first + i) % entries_.size()];
            if (e.used && std::memcmp(e.key.data(), key.data(), sizeof(double) * n) == 0)
                return e.value;
            if (!e.used && !slot) slot = &e;
        }
        if (!slot) slot = &entries_[(first + evictions_++ % ways) % entries_.size()];
        slot->key = key;
        slot->value = compute();
        slot->used = true;
        return slot->value;
    }

private:
    static constexpr size_t ways = 4;
    struct Entry {
        std::array<double, n> key{};
        double value = 0;
        bool used = false;
    };
    size_t evictions_ = 0;
    std::array<Entry, 1024> entries_{};
};

struct InputCache {
    Memo<4> mu;
    Memo<6> upper, lower;
};

struct Row {
    std::string text;
    long lineNumber = 0;
    std::string output;
    Error error;
    bool skipped = false;
    std::string noValue;  // why the price is nan, for a row the checks let through
};

// A cell of the reason column: quoted when the text holds a comma or quote.
void appendReason(std::string& out, const std::string& reason) {
    if (reason.find_first_of(",\"") == std::string::npos) {
        out += reason;
        return;
    }
    out += '"';
    for (char c : reason) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    out += '"';
}

class Pricer {
public:
    Pricer(const OptionLayout& layout, CallPrice call, const BookSettings& settings)
        : layout_(layout), call_(call), tol_(settings.tol), skipInvalid_(settings.skipInvalid),
          companion_(settings.companion) {}

    // Fills row.output (or row.error); fields and cache are the thread's own.
    void price(Row& row, std::vector<std::string>& fields, InputCache& cache) const {
        splitFields(row.text, fields);
        OptionRow option;
        RowProblem problem;
        const RowStatus status = readOptionRow(fields, row.lineNumber, layout_, option, problem, row.error);
        if (status == RowStatus::malformed) return;
        row.skipped = status == RowStatus::impossible;
        if (row.skipped && !skipInvalid_) {
            row.error = rowError(row.lineNumber, problem);
            return;
        }
        std::array<double, 9>& v = option.values;
        const bool put = option.put;
        // Cells written in place of the row's own or appended: empty for a
        // skipped row, whose numbers describe no option.
        std::string muCell, upperCell, lowerCell, priceCell, reasonCell;
        if (row.skipped) {
            appendReason(reasonCell, problem.text());
        } else {
            // With a dividend yield the discounted price grows at r - q.
            const double drift = v[3] - option.q;
            if (!option.muGiven) {
                v[muColumn] = cache.mu.get({drift, v[4], v[5], v[6]},
                                           [&] { return martingale_mu(drift, v[4], v[5], v[6]); });
                appendNumber(muCell, v[muColumn]);
            }
            // At T = 0 the law is a point mass at 0 and the option is worth its
            // intrinsic value: no integral, so no limit is worked out.
            const bool expired = v[2] == 0;
            const std::array<double, 6> limitKey{v[4], v[5], v[6], v[7], v[2], tol_};
            if (!put && !option.upperGiven && !expired) {
                v[upperColumn] = cache.upper.get(limitKey, [&] {
                    return safe_upper(v[4], v[5], v[6], v[7], v[2], tol_);
                });
                appendNumber(upperCell, v[upperColumn]);
            }
            if (put && !option.lowerGiven && !expired) {
                option.lower = cache.lower.get(limitKey, [&] {
                    return companion_.lower(v[4], v[5], v[6], v[7], v[2], tol_);
                });
                appendNumber(lowerCell, option.lower);
            }
            double price;
            if (expired)
                price = put ? (v[1] > v[0] ? v[1] - v[0] : 0.0) : (v[0] > v[1] ? v[0] - v[1] : 0.0);
            else if (layout_.needsCompanion())
                price = (put ? companion_.put : companion_.call)(v[0], v[1], v[2], v[3], option.q, v[4], v[5], v[6],
                                                                v[7], put ? option.lower : v[8]);
            else
                price = call_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
            appendNumber(priceCell, price);
            // The checks let the row through, so a nan is no answer, not a
            // price: say which step gave it.
            if (std::isnan(price))
                row.noValue = !expired && !put && std::isnan(v[upperColumn])
                                  ? "upper: no value (nan) worked out for this law and horizon"
                              : !expired && put && std::isnan(option.lower)
                                  ? "lower: no value (nan) worked out for this law and horizon"
                              : std::isnan(v[muColumn]) ? "mu: no value (nan) worked out for this law"
                                                        : "price: no value (nan) at this row";
        }

        std::string& out = row.output;
        out.clear();
        const int muField = layout_.field[muColumn], upperField = layout_.field[upperColumn];
        const int lowerField = layout_.lowerField;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            const int f = static_cast<int>(i);
            if (f == layout_.priceField)
                out += priceCell;
            else if (f == layout_.reasonField && skipInvalid_)
                out += reasonCell;
            else if (f == muField && !option.muGiven)
                out += muCell;
            else if (f == upperField && !option.upperGiven)
                out += upperCell;
            else if (f == lowerField && put && !option.lowerGiven)
                out += lowerCell;
            else
                out += fields[i];
        }
        if (muField < 0) out += ',' + muCell;
        if (upperField < 0) out += ',' + upperCell;
        if (layout_.typeField >= 0 && lowerField < 0) out += ',' + lowerCell;
        if (layout_.priceField < 0) out += ',' + priceCell;
        if (skipInvalid_ && layout_.reasonField < 0) out += ',' + reasonCell;
        out += '\n';
    }

private:
    const OptionLayout& layout_;
    CallPrice call_;
    double tol_;
    bool skipInvalid_;
    CompanionPricing companion_;
};

class Progress {
public:
    Progress(bool shown, long total) : shown_(shown), total_(total) {}

    void update(long done, bool last = false) {
        if (!shown_) return;
        const auto now = std::chrono::steady_clock::now();
        if (!last && now - lastShown_ < std::chrono::milliseconds(200)) return;
        lastShown_ = now;
        const long percent = total_ > 0 ? done * 100 / total_ : 100;
        std::fprintf(stderr, "\r%s: priced %ld of %ld rows (%ld%%)%s", programName, done, total_, percent,
                     last ? "\n" : "");
        std::fflush(stderr);
    }

private:
    bool shown_;
    long total_;
    std::chrono::steady_clock::time_point lastShown_{};
};

// Reads up to the header; returns its line.
bool skipToHeader(std::FILE* in, std::string& line, csv::LineRule& rule) {
    while (readLine(in, line))
        if (rule.holdsFields(line)) return true;
    return false;
}

}  // namespace

bool checkBook(std::FILE* in, std::FILE* spool, long& rows, Error& error, bool skipInvalid, bool* needsCompanion) {
    std::string line;
    csv::LineRule rule;
    OptionLayout layout;
    bool haveHeader = false;
    std::vector<std::string> fields;
    OptionRow row;
    RowProblem problem;
    rows = 0;
    while (readLine(in, line)) {
        // The copy keeps every line, comments and blanks included, so that
        // the second pass numbers the lines as the first.
        if (spool) {
            std::fputs(line.c_str(), spool);
            std::fputc('\n', spool);
        }
        if (!rule.holdsFields(line)) continue;
        const long lineNumber = rule.lineNumber();
        if (!haveHeader) {
            if (!readOptionHeader(line, lineNumber, layout, error)) return false;
            haveHeader = true;
            continue;
        }
        splitFields(line, fields);
        const RowStatus status = readOptionRow(fields, lineNumber, layout, row, problem, error);
        if (status == RowStatus::malformed) return false;
        if (status == RowStatus::impossible && !skipInvalid) {
            error = rowError(lineNumber, problem);
            return false;
        }
        ++rows;
    }
    if (!haveHeader) {
        readOptionHeader("", rule.lineNumber() + 1, layout, error);
        return false;
    }
    if (needsCompanion) *needsCompanion = layout.needsCompanion();
    if (spool && (std::fflush(spool) != 0 || std::ferror(spool))) {
        error = {"cannot keep a copy of the input to read it twice"};
        return false;
    }
    return true;
}

bool priceBook(std::FILE* in, std::FILE* out, CallPrice call, long rows,
               const BookSettings& settings, Error& error, long* skipped, std::vector<std::string>* noValue) {
    std::string line;
    csv::LineRule rule;
    OptionLayout layout;
    if (!skipToHeader(in, line, rule) || !readOptionHeader(line, rule.lineNumber(), layout, error)) {
        if (error.message.empty()) error = {"the input changed while it was read"};
        return false;
    }
    // The header as given (with its byte-order mark, for the programs that
    // look for one), then the columns added.
    std::string header = (rule.byteOrderMarked() ? csv::byteOrderMark : "") + line;
    if (layout.field[muColumn] < 0) header += ",mu";
    if (layout.field[upperColumn] < 0) header += ",upper";
    if (layout.typeField >= 0 && layout.lowerField < 0) header += ",lower";
    if (layout.priceField < 0) header += ",price";
    if (settings.skipInvalid && layout.reasonField < 0) header += ",reason";
    const CompanionPricing& companion = settings.companion;
    if (layout.needsCompanion() && !(companion.call && companion.put && companion.lower)) {
        error = {"a book with a q or type column is priced with the companion library, which is not loaded"};
        return false;
    }
    header += '\n';
    std::fputs(header.c_str(), out);

    const unsigned threads = settings.threads < 1 ? 1 : settings.threads;
    const Pricer pricer(layout, call, settings);
    std::vector<Row> batch(rowsPerThreadAndRound * threads);
    std::vector<std::vector<std::string>> fields(threads);
    std::vector<InputCache> caches(threads);
    Progress progress(settings.progress, rows);
    long done = 0, skippedRows = 0;
    for (bool more = true; more;) {
        size_t n = 0;
        while (n < batch.size() && (more = readLine(in, line))) {
            if (!rule.holdsFields(line)) continue;
            batch[n].text.swap(line);
            batch[n].lineNumber = rule.lineNumber();
            batch[n].error = {};
            batch[n].skipped = false;
            batch[n].noValue.clear();
            ++n;
        }
        std::atomic<size_t> next{0};
        const auto work = [&](unsigned t) {
            for (size_t first; (first = next.fetch_add(rowsPerTake)) < n;)
                for (size_t i = first; i < n && i < first + rowsPerTake; ++i)
                    pricer.price(batch[i], fields[t], caches[t]);
        };
        const unsigned helpers = n > rowsPerTake ? threads - 1 : 0;
        std::vector<std::thread> pool;
        for (unsigned t = 1; t <= helpers; ++t) pool.emplace_back(work, t);
        work(0);
        for (auto& thread : pool) thread.join();
        for (size_t i = 0; i < n; ++i) {
            if (!batch[i].error.message.empty()) {
                error = batch[i].error;
                return false;
            }
            std::fwrite(batch[i].output.data(), 1, batch[i].output.size(), out);
            skippedRows += batch[i].skipped;
            if (!batch[i].noValue.empty() && noValue)
                noValue->push_back("line " + std::to_string(batch[i].lineNumber) + ": " + batch[i].noValue);
        }
        done += static_cast<long>(n);
        progress.update(done);
    }
    progress.update(done, true);
    if (skipped) *skipped = skippedRows;
    if (std::fflush(out) != 0 || std::ferror(out)) {
        error = {"cannot write the priced rows"};
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
