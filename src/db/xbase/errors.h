// Result and error codes of the dBASE IV table engine, in one place.
//
// Every operation returns 0 on success. Seeks and skips return the positive results below;
// failures are negative and are also left in Context::errorCode, with a readable text in
// Context::errorText (and, when Context::reportToStdout is set, on standard output).
#pragma once

namespace vyr::xbase {

// Positive results of seek and skip.
inline constexpr int r4success = 0;   // exact key found / moved
inline constexpr int r4after = 2;     // seek: positioned on the first key above the text
inline constexpr int r4eof = 3;       // seek: no key at or above the text; skip: past the last
inline constexpr int r4bof = 4;       // skip: before the first entry (stays on the first)
inline constexpr int r4entry = 5;     // d4go: no record of that number (how the end is found)
inline constexpr int r4unique = 6;    // a key already in a unique tag: the record stays out of it

// Failures.
inline constexpr int e4create = -20;    // a file could not be created (or replaced)
inline constexpr int e4lock = -50;      // the table is in use by another program (its lock)
inline constexpr int e4open = -60;      // a file failed to open: missing, no access, or in use
inline constexpr int e4read = -70;      // a read failed or returned less than the file promised
inline constexpr int e4write = -80;     // a write failed (full disk, read-only file ...)
inline constexpr int e4data = -110;     // the .dbf is damaged (header, fields, lengths)
inline constexpr int e4index = -120;    // the .mdx is damaged (header, tag table, pages, keys)
inline constexpr int e4indexFull = -125;  // the .mdx would grow past 2^32 pages or 47 tags
inline constexpr int e4expr = -200;     // an expression does not parse, or has the wrong type
inline constexpr int e4field = -210;    // no field of that name
inline constexpr int e4tag = -220;      // no tag of that name / no tag selected for a seek
inline constexpr int e4record = -230;   // record number outside 1..record count
inline constexpr int e4append = -240;   // d4append without d4append_start
inline constexpr int e4param = -300;    // bad argument (closed handle, bad field list ...)
inline constexpr int e4memory = -920;   // out of memory

// A short name for a code, for diagnostics ("e4open"); "r4..." for results.
const char* errorName(int code);

}  // namespace vyr::xbase
