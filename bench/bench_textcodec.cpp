// Decoding a large CP932 list (a fifth of the names Japanese) and cutting it
// into fields, against glibc iconv on the same bytes and a plain copy, each
// into a freshly allocated buffer as the reader's decoding is.

#include "listfile/listfieldscanner.h"
#include "platform/textcodec.h"

#include <iconv.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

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

} // namespace

int main()
{
    const std::string raw = makeList(std::size_t(95) << 20);
    const double mb = double(raw.size()) / 1e6;

    std::string decoded;
    const auto initStart = std::chrono::steady_clock::now();
    (void)zorvik::fitsCp932(u"x"); // builds the tables outside the timing
    const std::chrono::duration<double> tInit = std::chrono::steady_clock::now() - initStart;

    const double tOurs = bestSeconds([&] { decoded = zorvik::decodeListBytes(raw); });

    // iconv writes into a fresh buffer each run, as decodeListBytes does.
    std::string viaIconv;
    std::size_t iconvOut = 0;
    const double tIconv = bestSeconds([&] {
        viaIconv = std::string();
        viaIconv.resize(raw.size() * 3 / 2);
        iconv_t cd = iconv_open("UTF-8", "CP932");
        char *in = const_cast<char *>(raw.data());
        std::size_t inLeft = raw.size();
        char *out = viaIconv.data();
        std::size_t outLeft = viaIconv.size();
        iconv(cd, &in, &inLeft, &out, &outLeft);
        iconvOut = viaIconv.size() - outLeft;
        iconv_close(cd);
    });

    std::string copy;
    const double tCopy = bestSeconds([&] { copy = std::string(raw); });

    std::size_t fields = 0;
    const double tScan = bestSeconds([&] {
        zorvik::ListFieldScanner scanner(decoded);
        std::string_view field;
        fields = 0;
        while (!scanner.atEnd()) {
            for (int i = 0; i < 6; ++i)
                fields += scanner.readField(field, i == 0);
        }
    });

    const bool same = iconvOut == decoded.size() && std::memcmp(viaIconv.data(), decoded.data(), iconvOut) == 0;
    std::printf("list of %.1f MB, %zu fields, decoding %s iconv's\n", mb, fields, same ? "matches" : "DIFFERS from");
    std::printf("building the CP932 tables once: %.1f ms\n", tInit.count() * 1e3);
    std::printf("decodeListBytes  %8.0f MB/s\n", mb / tOurs);
    std::printf("iconv CP932      %8.0f MB/s   ratio ours/iconv  %.2f\n", mb / tIconv, tIconv / tOurs);
    std::printf("copy (std::string) %6.0f MB/s   ratio ours/copy   %.2f\n", mb / tCopy, tCopy / tOurs);
    std::printf("field scanner    %8.0f MB/s   (%.0f ns a record)\n", double(decoded.size()) / 1e6 / tScan,
                tScan * 1e9 / double(fields / 6));
    return same ? 0 : 1;
}
