// Decoding a large CP932 list (a fifth of the names Japanese), and taking in
// the same list as UTF-8, against glibc iconv on the same bytes, each side
// into a buffer of its own that is warm before the runs; then cutting the
// text into fields.

#include "listfile/listfieldscanner.h"
#include "platform/textcodec.h"

#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string makeList(std::size_t targetBytes)
{
    // CP932 bytes of a few Japanese words: kana, kanji, half-width kana, NEC and IBM extensions.
    const char *japanese[] = {"\x93\xfa\x96\x7b\x8c\xea", "\x82\xa0\x82\xa2\x82\xa4", "\xb1\xb2\xb3\xb4",
                              "\x95\x5c\x8e\xa6", "\x87\x40\x87\x41", "\xfa\x40\xfa\x41", "\x8a\xbf\x8e\x9a"};
    std::mt19937 random(12345);
    std::string out;
    out.reserve(targetBytes + 256);
    std::size_t record = 0;
    while (out.size() < targetBytes) {
        std::string name;
        if (record % 5 == 0) {
            for (int i = 0; i < 3; ++i)
                name += japanese[random() % 7];
        } else {
            name = "file_" + std::to_string(random() % 1000000) + "_document";
        }
        name += ".txt";
        out += "\"HDD\",\"" + name + "\",\"" + std::to_string(random() % 1000) + "KB\",\"/home/user/data/folder"
            + std::to_string(record % 97) + "\",\"2003/02/05\",\"1A2B\"\r\n";
        ++record;
    }
    return out;
}

template <typename F>
double bestSeconds(F &&f)
{
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
        best = std::min(best, d.count());
    }
    return best;
}

/// Converts `raw` with iconv into `out` (room enough); returns the bytes written.
std::size_t viaIconv(const char *to, const char *from, const std::string &raw, std::vector<char> &out)
{
    iconv_t cd = iconv_open(to, from);
    char *in = const_cast<char *>(raw.data());
    std::size_t inLeft = raw.size();
    char *o = out.data();
    std::size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    return out.size() - outLeft;
}

/// A buffer whose pages are already touched, so neither side pays for faults.
std::vector<char> warmBuffer(std::size_t size) { return std::vector<char>(size, '\0'); }

} // namespace

int main()
{
    const std::string raw = makeList(std::size_t(95) << 20);
    const double mb = double(raw.size()) / 1e6;

    const auto initStart = std::chrono::steady_clock::now();
    (void)zorvik::fitsCp932(u"x"); // builds the tables outside the timing
    const std::chrono::duration<double> tInit = std::chrono::steady_clock::now() - initStart;

    // Both sides decode into a buffer of their own, allocated and touched
    // once before the runs, the same number of runs, best of them.
    std::vector<char> ours = warmBuffer(zorvik::decodedCapacity(raw.size()));
    std::size_t oursSize = 0;
    const double tOurs = bestSeconds([&] { oursSize = zorvik::decodeCp932Into(raw, ours.data()); });
    std::vector<char> theirs = warmBuffer(zorvik::decodedCapacity(raw.size()));
    std::size_t theirsSize = 0;
    const double tIconv = bestSeconds([&] { theirsSize = viaIconv("UTF-8", "CP932", raw, theirs); });
    const bool same = oursSize == theirsSize && std::memcmp(ours.data(), theirs.data(), oursSize) == 0;

    // UTF-8: the reader checks the bytes and takes them as they are; iconv
    // converts UTF-8 to UTF-8, which checks and copies.
    const std::string utf8(ours.data(), oursSize);
    std::vector<char> copyOut = warmBuffer(utf8.size() + 16);
    bool valid = false;
    const double tOursUtf8 = bestSeconds([&] {
        valid = zorvik::isWellFormedUtf8(utf8);
        std::memcpy(copyOut.data(), utf8.data(), utf8.size());
    });
    std::size_t iconvUtf8Size = 0;
    const double tIconvUtf8 = bestSeconds([&] { iconvUtf8Size = viaIconv("UTF-8", "UTF-8", utf8, theirs); });

    std::size_t fields = 0;
    const double tScan = bestSeconds([&] {
        zorvik::ListFieldScanner scanner(utf8);
        std::string_view field;
        fields = 0;
        while (!scanner.atEnd()) {
            for (int i = 0; i < 6; ++i)
                fields += scanner.readField(field, i == 0);
        }
    });

    std::printf("CP932 list of %.1f MB, %zu fields, decoding %s iconv's\n", mb, fields, same ? "matches" : "DIFFERS from");
    std::printf("building the CP932 tables once: %.1f ms\n", tInit.count() * 1e3);
    std::printf("CP932: decodeCp932Into %8.0f MB/s   iconv %8.0f MB/s   ratio ours/iconv %.2f (best of 5 each)\n",
                mb / tOurs, mb / tIconv, tIconv / tOurs);
    std::printf("UTF-8: check and copy  %8.0f MB/s   iconv %8.0f MB/s   ratio ours/iconv %.2f (best of 5 each)\n",
                double(utf8.size()) / 1e6 / tOursUtf8, double(utf8.size()) / 1e6 / tIconvUtf8,
                tIconvUtf8 / tOursUtf8);
    std::printf("field scanner    %8.0f MB/s   (%.0f ns a record)\n", double(utf8.size()) / 1e6 / tScan,
                tScan * 1e9 / double(fields / 6));
    const bool ok = same && valid && iconvUtf8Size == utf8.size();
    return ok ? 0 : 1;
}
