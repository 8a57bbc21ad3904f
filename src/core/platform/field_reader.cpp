/*
 * Loads a file or in-memory bytes, decodes them to UTF-8 with DecodeTextFile, and hands out fields
 * one at a time from a cursor that NextText advances. Load sets the text, ok_ and fieldsEnd_, past
 * which only blanks, line breaks and 0x1A marks remain. AtEnd compares the cursor with fieldsEnd_
 * and with afterComma_, so a trailing comma still yields one empty field. The remaining functions
 * convert between UTF-8 text and filesystem paths and build the path shown in messages.
 */
#include "core/platform/field_reader.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "core/platform/cp932.h"
#include "core/platform/file_replace.h"
#include "core/platform/system_error.h"

namespace numora {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsLineBreak(char c) {
  return c == '\r' || c == '\n';
}

}  // namespace

// Same as the three-argument form, with the error number discarded.
bool ReadWholeFile(const std::string& utf8Path, std::string& bytes) {
  int error = 0;
  return ReadWholeFile(utf8Path, bytes, error);
}

bool WriteWholeFile(const std::string& utf8Path, std::string_view bytes) {
  // Binary mode writes line breaks byte for byte, and trunc empties an existing file first; the
  // final stream state covers both the write and the flush.
  std::ofstream out(PathOf(utf8Path), std::ios::binary | std::ios::trunc);
  if (!out) {
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return static_cast<bool>(out);
}

FieldReader::FieldReader(const std::string& utf8Path) {
  std::string bytes;
  // On failure ok_ stays false and Load never runs, so the reader holds no fields.
  if (!ReadWholeFile(utf8Path, bytes, errorNumber_)) {
    error_ =
        "ファイルを読めません（" + SystemErrorText(errorNumber_) + "）: " + ShownPath(utf8Path);
    return;
  }
  Load(bytes);
}

FieldReader FieldReader::FromBytes(std::string_view bytes) {
  FieldReader r;
  r.Load(bytes);
  return r;
}

void FieldReader::Load(std::string_view bytes) {
  DecodedText text = DecodeTextFile(bytes);
  utf8_ = std::move(text.utf8);
  encoding_ = text.encoding;
  invalidLines_ = std::move(text.invalidLines);
  // Example: "1,2\r\n\x1A" has six characters; the loop steps back over the mark, the LF and the
  // CR and stops at '2', leaving fieldsEnd_ at 3.
  fieldsEnd_ = utf8_.size();
  while (fieldsEnd_ > 0) {
    const char c = utf8_[fieldsEnd_ - 1];
    if (!IsBlank(c) && !IsLineBreak(c) && c != '\x1A') {
      break;
    }
    --fieldsEnd_;
  }
  ok_ = true;
}

bool FieldReader::AtEnd() const {
  // A comma always has a field after it, even an empty one at the end of a line or file.
  // Blanks and line breaks after the last field do not make another field.
  return !afterComma_ && pos_ >= fieldsEnd_;
}

void FieldReader::SkipBlanks() {
  while (pos_ < utf8_.size() && IsBlank(utf8_[pos_])) {
    ++pos_;
  }
}

std::string FieldReader::NextText() {
  if (AtEnd()) {
    pastEnd_ = true;
    pos_ = utf8_.size();
    return {};
  }
  SkipBlanks();
  std::string field;
  const size_t n = utf8_.size();
  if (pos_ < n && utf8_[pos_] == '"') {
    ++pos_;
    // There is no doubled-quote escape: the field ends at the next quote, and an unclosed quote
    // takes the rest of the text, line breaks included.
    size_t close = utf8_.find('"', pos_);
    if (close == std::string::npos) {
      close = n;
    }
    field = utf8_.substr(pos_, close - pos_);
    pos_ = close < n ? close + 1 : n;
    // Whatever follows the closing quote up to the end of the field is ignored.
    while (pos_ < n && utf8_[pos_] != ',' && !IsLineBreak(utf8_[pos_])) {
      ++pos_;
    }
  } else {
    size_t start = pos_;
    while (pos_ < n && utf8_[pos_] != ',' && !IsLineBreak(utf8_[pos_])) {
      ++pos_;
    }
    size_t end = pos_;
    while (end > start && IsBlank(utf8_[end - 1])) {
      --end;
    }
    field = utf8_.substr(start, end - start);
  }
  // Consume the field's terminator: a comma, or one line break (CR LF, CR or LF).
  afterComma_ = false;
  if (pos_ < n) {
    if (utf8_[pos_] == ',') {
      ++pos_;
      // Example: "1,\n" has fieldsEnd_ 2; after "1" the cursor is at 2, but afterComma_ keeps
      // AtEnd false, so the next read returns "" and consumes the LF.
      afterComma_ = true;
    } else if (utf8_[pos_] == '\r') {
      ++pos_;
      if (pos_ < n && utf8_[pos_] == '\n') {
        ++pos_;
      }
    } else if (utf8_[pos_] == '\n') {
      ++pos_;
    }
  }
  return field;
}

Value FieldReader::NextValue() {
  return Value::FromField(NextText());
}

double FieldReader::NextNumber() {
  return NumericValue(NextText());
}

std::filesystem::path PathOf(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}

std::string PathText(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

std::string ShownPath(const std::string& utf8Path) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(PathOf(utf8Path), ec);
  if (ec) {
    full = PathOf(utf8Path);
  }
  return Quoted(PathText(full.lexically_normal()));
}

}  // namespace numora
