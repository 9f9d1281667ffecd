/*
 * Hashes bytes with xxHash's XXH3 in 128 and 64 bits, whole in one call or block by block, and
 * turns the 128-bit hash into text and back. Each streaming class owns one library state: the
 * constructor creates and resets it, add feeds it, and digest reads it without ending the stream.
 * For the same bytes, streaming gives the same hash as the one-call function.
 */
#include "platform/contenthash.h"

#include <xxhash.h>
#if defined(__x86_64__) || defined(__i386__)
// The library's entry points that pick the widest vector unit of the CPU
// they run on (AVX2, AVX-512): three times the plain ones' speed.
#include <xxh_x86dispatch.h>
#endif

namespace zorvik {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Each digit moves the value up four bits: "1f" gives 1, then 16 + 15 = 31. More than 16 digits
// would push the first ones out, so callers pass 16.
std::optional<std::uint64_t> hexWord(std::string_view digits)
{
    std::uint64_t value = 0;
    for (char c : digits) {
        const int v = hexValue(c);
        if (v < 0)
            return std::nullopt;
        value = (value << 4) | std::uint64_t(v);
    }
    return value;
}

} // namespace

QString ContentHash::text() const
{
    // Zero padding keeps each half at 16 digits, which fromText relies on to split them.
    return QStringLiteral("%1%2").arg(high, 16, 16, QLatin1Char('0')).arg(low, 16, 16, QLatin1Char('0'));
}

std::optional<ContentHash> ContentHash::fromText(std::string_view text)
{
    if (text.size() != 32)
        return std::nullopt;
    const auto high = hexWord(text.substr(0, 16));
    const auto low = hexWord(text.substr(16));
    if (!high || !low)
        return std::nullopt;
    return ContentHash{*high, *low};
}

struct ContentHasher::State {
    XXH3_state_t *state = XXH3_createState();
    ~State() { XXH3_freeState(state); }
};

ContentHasher::ContentHasher() : m_state(std::make_unique<State>())
{
    // A failed allocation shows as null; throwing means no hasher exists without a state.
    if (!m_state->state)
        throw std::bad_alloc();
    XXH3_128bits_reset(m_state->state);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::add(const void *data, std::size_t size)
{
    // An empty block may come with a null pointer, so it is not passed on.
    if (size != 0)
        XXH3_128bits_update(m_state->state, data, size);
}

ContentHash ContentHasher::digest() const
{
    const XXH128_hash_t h = XXH3_128bits_digest(m_state->state);
    return ContentHash{h.high64, h.low64};
}

ContentHash contentHashOf(const void *data, std::size_t size)
{
    const XXH128_hash_t h = XXH3_128bits(data, size);
    return ContentHash{h.high64, h.low64};
}

std::uint64_t bytesHash64(const void *data, std::size_t size) { return XXH3_64bits(data, size); }

// The state type is the same as ContentHasher's, but it must be reset, fed and read with the
// 64-bit functions throughout.
struct BytesHasher64::State {
    XXH3_state_t *state = XXH3_createState();
    ~State() { XXH3_freeState(state); }
};

BytesHasher64::BytesHasher64() : m_state(std::make_unique<State>())
{
    if (!m_state->state)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_state->state);
}

BytesHasher64::~BytesHasher64() = default;

void BytesHasher64::add(const void *data, std::size_t size)
{
    if (size != 0)
        XXH3_64bits_update(m_state->state, data, size);
}

std::uint64_t BytesHasher64::digest() const { return XXH3_64bits_digest(m_state->state); }

} // namespace zorvik
