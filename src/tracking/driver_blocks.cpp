/*
 * Packs an element set, the station, a name and a time into the fixed byte blocks the drivers
 * take, and unpacks them again. Each reader uses the same offsets and unit factors as its maker,
 * so a field moved or rescaled on one side must be changed on the other. Blocks hold radians,
 * kilometres and Modified Julian Dates, while callers see degrees, metres and YYDDD epochs. The
 * readers of numeric fields check the block's size before touching any offset.
 */
#include "tracking/driver_blocks.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "orbit/day_number.h"

namespace quorvel::tracking {

namespace {

constexpr std::size_t kNameField = 20;

void putDouble(std::uint8_t* at, double value)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    // Shifting the value, not copying memory, fixes the order as low byte first on any host. 1.0
    // has the bits 3FF0000000000000, so at[7] is 3F, at[6] is F0 and the rest are 0.
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

double getDouble(const std::uint8_t* at)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return std::bit_cast<double>(bits);
}

// Spaces, then the text and its terminator over the start.
void putTextField(std::uint8_t* field, std::string_view text)
{
    std::memset(field, ' ', kNameField);
    // One byte stays reserved for the terminator: 25 characters are cut to 19 and the NUL lands at
    // index 19, the last of the field.
    std::size_t length = std::min(text.size(), kNameField - 1);
    std::memcpy(field, text.data(), length);
    field[length] = 0;
}

// The width bounds the scan, so a field filled to its end without a NUL is returned whole and
// nothing beyond it is read.
std::string getTextField(const std::uint8_t* field, std::size_t width)
{
    std::size_t length = 0;
    while (length < width && field[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

}  // namespace

platform::OrbitElementBlock makeOrbitElementBlock(std::string_view text, const orbit::KepSet& set)
{
    platform::OrbitElementBlock block;
    std::uint8_t* b = block.bytes.data();
    putTextField(b, text);
    putTextField(b + 20, set.catalogNumber);
    putTextField(b + 40, text);
    putDouble(b + 60, orbit::epochDayNumber(set.epoch) + kMjdOffset);
    putDouble(b + 68, set.meanAnomaly * orbit::kDegreesToRadians);
    putDouble(b + 76, set.meanMotion);
    putDouble(b + 84, set.inclination * orbit::kDegreesToRadians);
    putDouble(b + 92, set.eccentricity);
    putDouble(b + 100, set.argPerigee * orbit::kDegreesToRadians);
    putDouble(b + 108, set.raan * orbit::kDegreesToRadians);
    // The rate is narrowed to a 32-bit float, so a round trip keeps only about seven significant
    // digits.
    auto decay = std::bit_cast<std::uint32_t>(static_cast<float>(set.decayRate));
    for (int i = 0; i < 4; ++i) b[120 + i] = static_cast<std::uint8_t>(decay >> (8 * i));
    return block;
}

platform::OrbitSiteBlock makeOrbitSiteBlock(std::string_view mycall, const orbit::Site& site)
{
    platform::OrbitSiteBlock block;
    std::uint8_t* b = block.bytes.data();
    // No terminator is written after the call. The reader ends it at the first NUL, so the bytes
    // that follow must already be zero.
    std::string_view call = mycall.substr(0, 9);
    std::memcpy(b, call.data(), call.size());
    putDouble(b + 20, site.siteLatitude * orbit::kDegreesToRadians);
    putDouble(b + 28, site.siteLongitude * orbit::kDegreesToRadians);
    putDouble(b + 36, site.siteElevation / 1000.0);
    return block;
}

platform::RotorNameBlock makeRotorNameBlock(std::string_view text)
{
    platform::RotorNameBlock block;
    // A name that fills the block leaves no room for a NUL; readRotorNameBlock copes because it
    // stops at the block's size.
    std::string_view name = text.substr(0, block.bytes.size());
    std::memcpy(block.bytes.data(), name.data(), name.size());
    return block;
}

platform::ModifiedJulianBlock makeModifiedJulianBlock(double mjd)
{
    platform::ModifiedJulianBlock block;
    putDouble(block.bytes.data(), mjd);
    return block;
}

double epochForDayNumber(double dayNumber)
{
    // Finds the last year whose 1 January is not after the day number. The bound of 2099 ends the
    // search for large values.
    int year = 1901;
    while (year < 2099 && orbit::dayNumber(year + 1, 1, 1) <= dayNumber) ++year;
    // 1 January counts as day 1, not 0. Day number 36525.5, noon on 1 January 2000, gives year
    // 2000 and day 1.5, so the result is 1.5, read as 00001.5.
    double dayOfYear = dayNumber - orbit::dayNumber(year, 1, 1) + 1.0;
    return (year % 100) * 1000.0 + dayOfYear;
}

// Only a short block fails. An unusable epoch still returns true with a NAN epoch, so callers must
// test that field themselves.
bool readOrbitElementBlock(std::span<const std::uint8_t> block, OrbitElements& elements)
{
    if (block.size() < sizeof(platform::OrbitElementBlock::bytes)) return false;
    const std::uint8_t* b = block.data();
    elements.name = getTextField(b, kNameField);
    elements.catalogNumber = getTextField(b + 20, kNameField);
    orbit::KepSet& set = elements.set;
    // Clears whatever an earlier read left, since the block does not set every field by itself.
    set = {};
    set.name = elements.name;
    set.catalogNumber = elements.catalogNumber.substr(0, orbit::kMaxCatalogLength);
    double epochDay = getDouble(b + 60) - kMjdOffset;
    // Epochs outside the day number's range stay unusable rather than wrapping.
    set.epoch = std::isfinite(epochDay) && epochDay > 366 && epochDay < 73000 ? epochForDayNumber(epochDay) : NAN;
    set.meanAnomaly = getDouble(b + 68) * orbit::kRadiansToDegrees;
    set.meanMotion = getDouble(b + 76);
    set.inclination = getDouble(b + 84) * orbit::kRadiansToDegrees;
    set.eccentricity = getDouble(b + 92);
    set.argPerigee = getDouble(b + 100) * orbit::kRadiansToDegrees;
    set.raan = getDouble(b + 108) * orbit::kRadiansToDegrees;
    std::uint32_t decay = 0;
    for (int i = 0; i < 4; ++i) decay |= static_cast<std::uint32_t>(b[120 + i]) << (8 * i);
    set.decayRate = std::bit_cast<float>(decay);
    return true;
}

bool readOrbitSiteBlock(std::span<const std::uint8_t> block, OrbitSite& site)
{
    if (block.size() < sizeof(platform::OrbitSiteBlock::bytes)) return false;
    const std::uint8_t* b = block.data();
    site.call = getTextField(b, kNameField);
    site.site.siteLatitude = getDouble(b + 20) * orbit::kRadiansToDegrees;
    site.site.siteLongitude = getDouble(b + 28) * orbit::kRadiansToDegrees;
    double metres = getDouble(b + 36) * 1000.0;
    // The range test comes before lround so that the result fits 32 bits. A senseless elevation
    // becomes 0 and does not fail the read, unlike a latitude or longitude that is not finite.
    site.site.siteElevation =
        std::isfinite(metres) && std::fabs(metres) < 1e7 ? static_cast<std::int32_t>(std::lround(metres)) : 0;
    return std::isfinite(site.site.siteLatitude) && std::isfinite(site.site.siteLongitude);
}

std::string readRotorNameBlock(std::span<const std::uint8_t> block)
{
    return getTextField(block.data(), std::min<std::size_t>(block.size(), sizeof(platform::RotorNameBlock::bytes)));
}

// A short block leaves mjd untouched, but a value that is not finite has already been stored when
// false is returned.
bool readModifiedJulianBlock(std::span<const std::uint8_t> block, double& mjd)
{
    if (block.size() < sizeof(platform::ModifiedJulianBlock::bytes)) return false;
    mjd = getDouble(block.data());
    return std::isfinite(mjd);
}

}  // namespace quorvel::tracking
