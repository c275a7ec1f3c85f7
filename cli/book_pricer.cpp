#include "book_pricer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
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
using csv::isBlankLine;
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
};

class Pricer {
public:
    Pricer(const OptionLayout& layout, CallPrice call, double tol, const CompanionPricing& companion)
        : layout_(layout), call_(call), tol_(tol), companion_(companion) {}

    // Fills row.output (or row.error); fields and cache are the thread's own.
    void price(Row& row, std::vector<std::string>& fields, InputCache& cache) const {
        splitFields(row.text, fields);
        std::array<double, 9> v{};
        if (!readOptionRow(fields, row.lineNumber, layout_, v, row.error)) return;
        if (layout_.needsCompanion()) return priceWithCompanion(row, fields, v, cache);
        const bool fillMu = layout_.field[muColumn] < 0, fillUpper = layout_.field[upperColumn] < 0;
        if (fillMu)
            v[muColumn] = cache.mu.get({v[3], v[4], v[5], v[6]},
                                       [&] { return martingale_mu(v[3], v[4], v[5], v[6]); });
        if (fillUpper)
            v[upperColumn] = cache.upper.get({v[4], v[5], v[6], v[7], v[2], tol_}, [&] {
                return safe_upper(v[4], v[5], v[6], v[7], v[2], tol_);
            });
        const double price = call_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);

        std::string& out = row.output;
        out.clear();
        if (layout_.priceField < 0) {
            out += row.text;
        } else {
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) out += ',';
                if (static_cast<int>(i) == layout_.priceField)
                    appendNumber(out, price);
                else
                    out += fields[i];
            }
        }
        if (fillMu) appendNumber(out += ',', v[muColumn]);
        if (fillUpper) appendNumber(out += ',', v[upperColumn]);
        if (layout_.priceField < 0) appendNumber(out += ',', price);
        out += '\n';
    }

private:
    // A row of a book with a q or type column: a call or put with a dividend
    // yield, from the companion library; empty mu, upper, lower worked out.
    void priceWithCompanion(Row& row, const std::vector<std::string>& fields, std::array<double, 9>& v,
                            InputCache& cache) const {
        OptionExtras x;
        if (!readOptionExtras(fields, row.lineNumber, layout_, x, row.error)) return;
        const double drift = v[3] - x.q;
        if (std::isnan(v[muColumn]) || layout_.field[muColumn] < 0)
            v[muColumn] = cache.mu.get({drift, v[4], v[5], v[6]}, [&] { return martingale_mu(drift, v[4], v[5], v[6]); });
        const bool put = x.kind == 1;
        double limit = put ? x.lower : (layout_.field[upperColumn] < 0 ? NAN : v[upperColumn]);
        if (std::isnan(limit)) {
            const std::array<double, 6> key{v[4], v[5], v[6], v[muColumn], v[2], tol_};
            limit = put ? cache.lower.get(key, [&] { return companion_.lower(v[4], v[5], v[6], v[muColumn], v[2], tol_); })
                        : cache.upper.get(key, [&] { return safe_upper(v[4], v[5], v[6], v[muColumn], v[2], tol_); });
        }
        const double price = (put ? companion_.put : companion_.call)(v[0], v[1], v[2], v[3], x.q, v[4], v[5], v[6],
                                                                      v[muColumn], limit);
        std::string& out = row.output;
        out.clear();
        // An empty mu, or the row's own limit left empty, is written with
        // the value worked out for it.
        const int muField = layout_.field[muColumn];
        const int limitField = put ? layout_.lowerField : layout_.field[upperColumn];
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i) out += ',';
            const int field = static_cast<int>(i);
            const bool empty = csv::trim(fields[i]).empty();
            if (field == layout_.priceField)
                appendNumber(out, price);
            else if (empty && field == muField)
                appendNumber(out, v[muColumn]);
            else if (empty && field == limitField)
                appendNumber(out, limit);
            else
                out += fields[i];
        }
        if (layout_.field[muColumn] < 0) appendNumber(out += ',', v[muColumn]);
        // The limit worked out goes in its own column; the other is empty.
        if (layout_.field[upperColumn] < 0) {
            out += ',';
            if (!put) appendNumber(out, limit);
        }
        if (layout_.typeField >= 0 && layout_.lowerField < 0) {
            out += ',';
            if (put) appendNumber(out, limit);
        }
        if (layout_.priceField < 0) appendNumber(out += ',', price);
        out += '\n';
    }

    const OptionLayout& layout_;
    CallPrice call_;
    double tol_;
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
bool skipToHeader(std::FILE* in, std::string& line, long& lineNumber) {
    while (readLine(in, line)) {
        ++lineNumber;
        if (!isBlankLine(line)) return true;
    }
    return false;
}

}  // namespace

bool checkBook(std::FILE* in, std::FILE* spool, long& rows, Error& error, bool* needsCompanion) {
    std::string line;
    long lineNumber = 0;
    OptionLayout layout;
    bool haveHeader = false;
    std::vector<std::string> fields;
    std::array<double, 9> values{};
    rows = 0;
    while (readLine(in, line)) {
        ++lineNumber;
        if (spool) {
            std::fputs(line.c_str(), spool);
            std::fputc('\n', spool);
        }
        if (isBlankLine(line)) continue;
        if (!haveHeader) {
            if (!readOptionHeader(line, lineNumber, layout, error)) return false;
            haveHeader = true;
            continue;
        }
        splitFields(line, fields);
        if (!readOptionRow(fields, lineNumber, layout, values, error)) return false;
        OptionExtras extras;
        if (layout.needsCompanion() && !readOptionExtras(fields, lineNumber, layout, extras, error)) return false;
        ++rows;
    }
    if (!haveHeader) {
        readOptionHeader("", lineNumber + 1, layout, error);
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
               const BookSettings& settings, Error& error) {
    std::string line;
    long lineNumber = 0;
    OptionLayout layout;
    if (!skipToHeader(in, line, lineNumber) ||
        !readOptionHeader(line, lineNumber, layout, error)) {
        if (error.message.empty()) error = {"the input changed while it was read"};
        return false;
    }
    std::string header = line;
    if (layout.field[muColumn] < 0) header += ",mu";
    if (layout.field[upperColumn] < 0) header += ",upper";
    if (layout.typeField >= 0 && layout.lowerField < 0) header += ",lower";
    if (layout.priceField < 0) header += ",price";
    const CompanionPricing& companion = settings.companion;
    if (layout.needsCompanion() && !(companion.call && companion.put && companion.lower)) {
        error = {"a book with a q or type column is priced with the companion library, which is not loaded"};
        return false;
    }
    header += '\n';
    std::fputs(header.c_str(), out);

    const unsigned threads = settings.threads < 1 ? 1 : settings.threads;
    const Pricer pricer(layout, call, settings.tol, settings.companion);
    std::vector<Row> batch(rowsPerThreadAndRound * threads);
    std::vector<std::vector<std::string>> fields(threads);
    std::vector<InputCache> caches(threads);
    Progress progress(settings.progress, rows);
    long done = 0;
    for (bool more = true; more;) {
        size_t n = 0;
        while (n < batch.size() && (more = readLine(in, line))) {
            ++lineNumber;
            if (isBlankLine(line)) continue;
            batch[n].text.swap(line);
            batch[n].lineNumber = lineNumber;
            batch[n].error = {};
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
        }
        done += static_cast<long>(n);
        progress.update(done);
    }
    progress.update(done, true);
    if (std::fflush(out) != 0 || std::ferror(out)) {
        error = {"cannot write the priced rows"};
        return false;
    }
    return true;
}

}  // namespace lorvane::tools
