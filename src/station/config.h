// The station's settings: the record of every value quorvel.cfg can set, with
// its built-in defaults, the table of keys in the order a line is tested
// against them, and the reader of the file.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "console/toolkit.h"
#include "host/host.h"

namespace quorvel::scheduler {

// Lowest elevation in degrees at the azimuths 0, 45, 90 ... 315 degrees.
using ElevationMask = std::array<std::int16_t, 8>;

inline constexpr int kUserCommandSlots = 12;

// The eight screen* keys, in the order the screen saver's set-up takes them.
// The reader puts them back to these defaults every time it reads the file.
struct ScreenSaverSettings {
    std::int16_t screenSaveSeconds = 120;  // idle seconds before the saver starts
    std::int16_t screenBlankCalculate = 1;
    std::int16_t screenSaveMode = 1;
    std::int16_t screenFreqCycles = 2;
    std::int16_t screenColorCycles = 1;
    std::int16_t screenPatternCycles = 1;
    std::int16_t screenLineRate = 500;
    std::int16_t screenLineStep = 1;
    bool operator==(const ScreenSaverSettings&) const = default;
};

// Every setting with its default. Integers are 16-bit, longs 32-bit, texts
// hold at most the length the key table gives them. Times in seconds, colours
// are text-mode colour numbers (128 added blinks), angles in degrees.
struct Config {
    std::int16_t beforeAOS = 30;
    std::int16_t beforeLOS = 30;
    std::int16_t abortMin = 60;
    std::int16_t abortElevationMin = 2;
    std::int16_t startElevationMin = 1;
    std::int16_t beepBefore = 60;
    std::int16_t numberBeepCycles = 5;
    std::int16_t beepSpeed = 10;
    std::int16_t beepOnZeroPriority = 0;
    std::int16_t injectI = 80;
    std::int16_t holdToLOS = 0;
    std::int16_t currentPassColor = 10;
    std::int16_t futurePassColor = 3;
    std::int16_t borderColor = 1;
    std::int16_t commandColor = 5;
    std::int16_t currentTimeColor = 9;
    std::int16_t titleColor = 4;
    std::int16_t termTextColor = 14;
    std::int16_t termBackColor = 1;
    std::int16_t deadPassColor = 5;
    std::int16_t commPort = 1;
    std::int16_t baudRate = 19200;
    std::int16_t cpAddress = 0;    // 0: the port's standard address
    std::int16_t cpInterrupt = 0;  // 0: the port's standard interrupt
    std::int16_t asciiTransferDelay = 0;
    std::int16_t tbcommPort = 2;
    std::int16_t tbbaudRate = 9600;
    std::int16_t tbcpAddress = 0;
    std::int16_t tbcpInterrupt = 0;
    std::int16_t tbasciiTransferDelay = 0;
    std::int16_t expandTabs = 8;
    std::int16_t backgroundColor = 0;
    std::int16_t logoColor = 12;
    std::int16_t directvideo = 1;  // 0 video BIOS, 1 direct screen writes
    std::int16_t conflictColor = 6;
    std::int16_t aboveHorizonColor = 14;
    std::int16_t belowHorizonColor = 7;
    std::int16_t rotorColor = 3;
    std::int16_t maximumRuns = 3;
    std::int16_t cwFreq = 800;        // Hz
    std::int16_t marktime = 50;       // ms
    std::int16_t spaceMarkTime = 75;  // ms
    std::int16_t useTimeMsgName = 1;
    std::int16_t addMessageHeader = 1;
    std::int16_t deleteMsgSource = 1;
    std::int32_t compressionThreshold = 1000;
    std::int16_t dvSwaps = 10;
    std::int16_t swapEnvironmentSize = 0;
    std::int16_t passesToDisplay = 4;  // 20 or more is stored as 22
    std::int16_t beepMode = 0;         // 0 sweeps, 1 Morse, 2 externalBeepPath
    std::int16_t maxPgCycles = 5;
    std::int16_t addUploadLF = 0;
    std::int16_t sortGenThreshold = 50;
    std::int16_t kepSearchHours = 48;
    std::int16_t genKepZeroPriority = 0;
    std::int16_t stopTBAtStart = 0;
    ElevationMask genKepMinElevation{};
    std::int16_t minKepTimeStep = 15;  // at least 1
    std::int16_t dailyBatchRunSeconds = 0;
    std::int16_t orbitdrvTrackOnExit = 0;
    std::int16_t KCTdisableDelay = 2200;  // ms
    std::int16_t stopKCTAtStart = 0;
    std::int16_t parkKCTAtStart = 0;
    std::int16_t parkTBAtStart = 0;
    std::int16_t tbParkSeconds = 0;
    std::int16_t parkAzimuth = 0;
    std::int16_t parkElevation = 0;
    std::int16_t parkKCTwait = 0;
    std::int16_t flashHorizon = 60;
    std::int16_t rotorInterrupt = 99;
    std::int16_t twoLineKeps = 1;
    std::int16_t changeRdDisplay = 0;
    std::int16_t displayAOSLOS = 0;
    std::int16_t horizonBeep = 1;
    std::int16_t abortWhenIdle = 0;
    std::int16_t abortIdleSeconds = 1;
    std::int16_t updateClockOnExit = 0;
    std::int16_t clockAdjustSeconds = 0;    // drift in seconds per day, 0 off
    std::int16_t residentClockMinutes = 0;  // 0: no correction while resident
    std::int16_t idleTaskRunSeconds = 0;    // 0 off, else at least beforeAOS + 3
    std::int16_t debug = 0;
    std::int16_t tbTrackOnExit = 0;
    std::int16_t tbAutoKepUpdate = 0;
    std::int16_t tbupdateClockOnExit = 0;
    ScreenSaverSettings screenSaver;
    std::int16_t swapType = 3;
    std::int16_t keepPassLog = 1;
    std::int16_t exitToTrack = 0;
    std::int16_t dravelonTimeDelay = 2000;      // ms
    std::int16_t passMessageStartDelay = 2000;  // ms
    std::int16_t displaySatelliteCaps = 0;
    std::int16_t renameXULtoOUT = 1;
    std::int16_t rotorStop = -1;       // azimuth of the rotor stop, -1 none
    double siteLatitude = 33.08;       // degrees, north positive
    double siteLongitude = -97.15;     // degrees, east positive
    std::int32_t siteElevation = 206;  // metres
    double aoslosAccuracy = 1.0;       // at least 0.1
    std::string kepFileName = "orbs???n.ele";
    std::string compressor;
    std::string mycall = "Quorvel";
    std::string suffixFile;
    std::string editor = "ted3.com";
    std::array<std::string, kUserCommandSlots> userCommand;
    std::int16_t userCommandCount = 0;  // slots filled by the last reading
    std::string vCommand;
    std::string dosCommand;
    std::string externalBeepPath;
    std::string msgDir;
    std::string greeting = "Hello";
    std::string dailyBatchTime;           // HH:MM, empty for none
    std::array<std::string, 9> termFkey;  // texts of F4 to F12
    bool operator==(const Config&) const = default;
};

// A text setting and the most characters it holds.
struct TextKey {
    std::string& value;
    std::size_t limit;
};

// The twelve userCommand slots: each line of the key fills the next one.
struct UserCommandKey {
    std::array<std::string, kUserCommandSlots>& slots;
    std::int16_t& count;
};

// The key table: calls visit(name, field) for every key in the order a line
// is tested, and stops at the first call that returns true. A field is an
// std::int16_t& (integer), std::int32_t& (long), double& (real), TextKey,
// ElevationMask& (list) or UserCommandKey.
template <class Visitor>
bool forEachKey(Config& c, Visitor&& visit)
{
    ScreenSaverSettings& s = c.screenSaver;
    return visit("beforeAOS", c.beforeAOS) || visit("beforeLOS", c.beforeLOS) || visit("abortMin", c.abortMin) ||
           visit("abortElevationMin", c.abortElevationMin) || visit("startElevationMin", c.startElevationMin) ||
           visit("beepBefore", c.beepBefore) || visit("numberBeepCycles", c.numberBeepCycles) ||
           visit("beepSpeed", c.beepSpeed) || visit("beepOnZeroPriority", c.beepOnZeroPriority) ||
           visit("injectI", c.injectI) || visit("screenSaveSeconds", s.screenSaveSeconds) ||
           visit("holdToLOS", c.holdToLOS) || visit("currentPassColor", c.currentPassColor) ||
           visit("futurePassColor", c.futurePassColor) || visit("borderColor", c.borderColor) ||
           visit("commandColor", c.commandColor) || visit("currentTimeColor", c.currentTimeColor) ||
           visit("titleColor", c.titleColor) || visit("termTextColor", c.termTextColor) ||
           visit("termBackColor", c.termBackColor) || visit("deadPassColor", c.deadPassColor) ||
           visit("commPort", c.commPort) || visit("baudRate", c.baudRate) || visit("cpAddress", c.cpAddress) ||
           visit("cpInterrupt", c.cpInterrupt) || visit("asciiTransferDelay", c.asciiTransferDelay) ||
           visit("tbcommPort", c.tbcommPort) || visit("tbbaudRate", c.tbbaudRate) ||
           visit("tbcpAddress", c.tbcpAddress) || visit("tbcpInterrupt", c.tbcpInterrupt) ||
           visit("tbasciiTransferDelay", c.tbasciiTransferDelay) || visit("expandTabs", c.expandTabs) ||
           visit("backgroundColor", c.backgroundColor) || visit("logoColor", c.logoColor) ||
           visit("directvideo", c.directvideo) || visit("conflictColor", c.conflictColor) ||
           visit("aboveHorizonColor", c.aboveHorizonColor) || visit("belowHorizonColor", c.belowHorizonColor) ||
           visit("rotorColor", c.rotorColor) || visit("maximumRuns", c.maximumRuns) || visit("cwFreq", c.cwFreq) ||
           visit("marktime", c.marktime) || visit("spaceMarkTime", c.spaceMarkTime) ||
           visit("useTimeMsgName", c.useTimeMsgName) || visit("addMessageHeader", c.addMessageHeader) ||
           visit("deleteMsgSource", c.deleteMsgSource) || visit("compressionThreshold", c.compressionThreshold) ||
           visit("dvSwaps", c.dvSwaps) || visit("swapEnvironmentSize", c.swapEnvironmentSize) ||
           visit("passesToDisplay", c.passesToDisplay) || visit("beepMode", c.beepMode) ||
           visit("maxPgCycles", c.maxPgCycles) || visit("addUploadLF", c.addUploadLF) ||
           visit("sortGenThreshold", c.sortGenThreshold) || visit("kepSearchHours", c.kepSearchHours) ||
           visit("genKepZeroPriority", c.genKepZeroPriority) || visit("stopTBAtStart", c.stopTBAtStart) ||
           visit("genKepMinElevation", c.genKepMinElevation) || visit("minKepTimeStep", c.minKepTimeStep) ||
           visit("dailyBatchRunSeconds", c.dailyBatchRunSeconds) ||
           visit("orbitdrvTrackOnExit", c.orbitdrvTrackOnExit) || visit("KCTdisableDelay", c.KCTdisableDelay) ||
           visit("stopKCTAtStart", c.stopKCTAtStart) || visit("parkKCTAtStart", c.parkKCTAtStart) ||
           visit("parkTBAtStart", c.parkTBAtStart) || visit("tbParkSeconds", c.tbParkSeconds) ||
           visit("parkAzimuth", c.parkAzimuth) || visit("parkElevation", c.parkElevation) ||
           visit("parkKCTwait", c.parkKCTwait) || visit("flashHorizon", c.flashHorizon) ||
           visit("rotorInterrupt", c.rotorInterrupt) || visit("twoLineKeps", c.twoLineKeps) ||
           visit("changeRdDisplay", c.changeRdDisplay) || visit("displayAOSLOS", c.displayAOSLOS) ||
           visit("horizonBeep", c.horizonBeep) || visit("abortWhenIdle", c.abortWhenIdle) ||
           visit("abortIdleSeconds", c.abortIdleSeconds) || visit("updateClockOnExit", c.updateClockOnExit) ||
           visit("clockAdjustSeconds", c.clockAdjustSeconds) || visit("residentClockMinutes", c.residentClockMinutes) ||
           visit("idleTaskRunSeconds", c.idleTaskRunSeconds) || visit("debug", c.debug) ||
           visit("tbTrackOnExit", c.tbTrackOnExit) || visit("tbAutoKepUpdate", c.tbAutoKepUpdate) ||
           visit("tbupdateClockOnExit", c.tbupdateClockOnExit) ||
           visit("screenBlankCalculate", s.screenBlankCalculate) || visit("screenFreqCycles", s.screenFreqCycles) ||
           visit("screenColorCycles", s.screenColorCycles) || visit("screenPatternCycles", s.screenPatternCycles) ||
           visit("screenLineRate", s.screenLineRate) || visit("screenLineStep", s.screenLineStep) ||
           visit("screenSaveMode", s.screenSaveMode) || visit("swapType", c.swapType) ||
           visit("keepPassLog", c.keepPassLog) || visit("exitToTrack", c.exitToTrack) ||
           visit("dravelonTimeDelay", c.dravelonTimeDelay) || visit("passMessageStartDelay", c.passMessageStartDelay) ||
           visit("displaySatelliteCaps", c.displaySatelliteCaps) || visit("renameXULtoOUT", c.renameXULtoOUT) ||
           visit("rotorStop", c.rotorStop) || visit("siteLatitude", c.siteLatitude) ||
           visit("siteLongitude", c.siteLongitude) || visit("siteElevation", c.siteElevation) ||
           visit("aoslosAccuracy", c.aoslosAccuracy) || visit("kepFileName", TextKey{c.kepFileName, 60}) ||
           visit("compressor", TextKey{c.compressor, 3}) || visit("mycall", TextKey{c.mycall, 9}) ||
           visit("suffixFile", TextKey{c.suffixFile, 59}) || visit("editor", TextKey{c.editor, 59}) ||
           visit("userCommand", UserCommandKey{c.userCommand, c.userCommandCount}) ||
           visit("vCommand", TextKey{c.vCommand, 59}) || visit("dosCommand", TextKey{c.dosCommand, 59}) ||
           visit("externalBeepPath", TextKey{c.externalBeepPath, 59}) || visit("msgDir", TextKey{c.msgDir, 59}) ||
           visit("greeting", TextKey{c.greeting, 30}) || visit("dailyBatchTime", TextKey{c.dailyBatchTime, 5}) ||
           visit("termFkey4", TextKey{c.termFkey[0], 39}) || visit("termFkey5", TextKey{c.termFkey[1], 39}) ||
           visit("termFkey6", TextKey{c.termFkey[2], 39}) || visit("termFkey7", TextKey{c.termFkey[3], 39}) ||
           visit("termFkey8", TextKey{c.termFkey[4], 39}) || visit("termFkey9", TextKey{c.termFkey[5], 39}) ||
           visit("termFkey10", TextKey{c.termFkey[6], 39}) || visit("termFkey11", TextKey{c.termFkey[7], 39}) ||
           visit("termFkey12", TextKey{c.termFkey[8], 39});
}

inline constexpr int kConfigRead = 0;
inline constexpr int kConfigMissing = 1;

// "quorvel.cfg", or "quorvel%c.cfg" with a suffix letter (0 for none).
std::string configFileName(char suffix);

// The boxes' style for these settings.
console::ConsoleStyle consoleStyle(const Config& config, bool soundMuted);

// Reads the configuration file over the values already in config: a key the
// file does not hold keeps its value, except the screen-saver keys, which
// return to their defaults. Returns kConfigRead, or kConfigMissing after the
// error box (config then unchanged). May draw: backgroundColor clears the
// screen as it is read, and an idleTaskRunSeconds below beforeAOS + 3 is
// raised with a notice.
int readConfig(platform::Host& host, bool soundMuted, char suffix, Config& config);

// "cannot read NAME: REASON" for the first of these settings files (DOS
// names) that is there but cannot be read, so that a host tool never takes
// it for a missing one; empty when each is absent or reads. With a host
// folder the files are looked for there ("cannot read NAME in FOLDER: ...").
std::string unreadableSettings(std::initializer_list<std::string_view> dosNames, const std::string& hostFolder = "");

// Applies one configuration line to config as the reader does (comment and
// empty lines change nothing); true when it matched a key.
bool applyConfigLine(platform::Host& host, std::string_view line, Config& config);

}  // namespace quorvel::scheduler
