#pragma once

#include <cstddef>
#include <cstdint>

// One entry per parser fed with untrusted bytes. Each drives the real code end to end and
// swallows only the exceptions that code documents for bad input; anything else (a crash, a
// sanitizer report, another exception, a hang) is a fault. Shared by the libFuzzer programs and
// by the replay test that runs every input that ever failed.
namespace fuzzharness {

// Once per process, before the first input: a Qt application object and scratch folders.
void initialize();

// Bytes as a .vcf file: read, imported into a database (rolled back afterwards).
void fuzzVCard(const uint8_t *data, size_t size);
// Bytes as a .csv file: read, imported into a database (rolled back afterwards).
void fuzzCsv(const uint8_t *data, size_t size);
// Bytes as what the Android companion sends: lines of the line protocol, each entity decoded
// and stored the way the phone reader stores it (rolled back afterwards).
void fuzzAndroid(const uint8_t *data, size_t size);
// Bytes as a property list (XML or binary) holding one batch of contacts records from an
// iPhone, handed to the record handler that stores them (rolled back afterwards).
void fuzzIosRecords(const uint8_t *data, size_t size);
// Bytes as a backup folder's Info.plist and Manifest.plist (split at kManifestMarker; without
// the marker both files hold all bytes), read by the backup listing.
void fuzzBackupPlists(const uint8_t *data, size_t size);

inline constexpr char kManifestMarker[] = "\n--Manifest.plist--\n";

// The entries by target name ("vcard", "csv", "android", "ios", "backup"); nullptr for others.
using Entry = void (*)(const uint8_t *, size_t);
[[nodiscard]] Entry entryOf(const char *target);

} // namespace fuzzharness
