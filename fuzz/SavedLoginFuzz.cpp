// The saved-login file: arbitrary bytes read as the file, its record read
// and written back, and text fitted into the record's fields. Reading and
// writing back loses no byte, a written record reads back as it was, and a
// fitted field is the value's own bytes up to a whole character, then
// blanks. Any crash, sanitizer report or abort is a finding.
//
// Input: a first byte choosing the code page and the flag, then the file's
// bytes; the same bytes read as UTF-8 are the ID typed in.

#include "Fuzz.h"

#include "startup/SavedLogin.h"
#include "text/CodePage.h"

using namespace mivona;
using namespace mivona::startup;
using mivona::fuzz::check;

namespace {

bool blanks(const QByteArray &bytes) { return bytes.count(' ') == bytes.size(); }

void fits(const QString &value, int width, const QByteArray &codePage)
{
    const QByteArray field = fitField(value, width, codePage);
    check(field.size() == width, "a field of another width");
    const QByteArray whole = text::encode(value, codePage);
    qsizetype k = 0;
    while (k < field.size() && k < whole.size() && field[k] == whole[k])
        ++k;
    check(blanks(field.mid(k)), "a field is not the value's bytes then blanks");
    // A cut never falls inside a character.
    check(text::decode(whole, codePage).startsWith(text::decode(field.left(k), codePage)),
          "a field cut inside a character");
    if (whole.size() <= width && !whole.contains('?'))
        check(field.left(whole.size()) == whole, "a value that fits was cut");
}

bool sameRecord(const LoginRecord &a, const LoginRecord &b)
{
    return a.id == b.id && a.password == b.password && a.flag == b.flag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const pages[] = {"CP949", "CP949", "UTF-8", "CP932"};
    static const char flags[] = {'Y', 'N', ' ', '\0'};
    const QByteArray codePage = pages[data[0] & 3];
    const char flag = flags[(data[0] >> 2) & 3];
    const QByteArray file = fuzz::bytesOf(data + 1, size - 1);
    const QString typed = fuzz::asUtf8(data + 1, size - 1);

    // Reading and writing back the same record changes nothing.
    const LoginRecord none;
    const LoginRecord read = readRecord(file, none);
    if (file.size() < RecordBytes) {
        check(sameRecord(read, none), "a short file gave a record");
    } else {
        check(read.id == file.left(IdFieldBytes) && read.flag == file.at(RecordBytes - 1), "not the file's fields");
        check(writeRecord(file, read) == file, "writing the record read changed the file");
    }

    // A new record written over the file: the rest of the file is kept, the
    // record reads back, the password never reaches the file.
    fits(typed, IdFieldBytes, codePage);
    fits(typed, 1 + data[0] % 40, codePage);
    const LoginRecord record = recordFor(typed, flag, codePage);
    check(blanks(record.password) && record.password.size() == PasswordFieldBytes, "a password in the record");
    check(record.hasId() == !blanks(record.id), "hasId and the field disagree");
    const QByteArray written = writeRecord(file, record);
    check(written.size() == qMax<qsizetype>(RecordBytes, file.size()), "the file's length changed");
    check(written.mid(RecordBytes) == file.mid(RecordBytes), "what follows the record changed");
    check(sameRecord(readRecord(written, none), record), "the written record does not read back");
    check(readRecord(written, none).remembers() == (flag == 'Y'), "the flag does not read back");
    return 0;
}
