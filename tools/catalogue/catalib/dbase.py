"""A writer for dBASE IV tables whose fields are all character fields.

File layout (little-endian):
  header, 32 bytes: 0 version 0x03; 1-3 date of last update (year - 1900, month, day);
    4-7 record count; 8-9 header length (32 + 32 per field + 1); 10-11 record length
    (1 + the field widths); 28 production-index flag (1 when a .mdx of the same name
    belongs to the table); 29 language driver (0x1B, code page 437); others 0.
  field descriptors, 32 bytes each: 0-10 name, NUL-padded; 11 type "C"; 16 width;
    17 decimals (0); 31 production-index flag of the field (1 when a tag's key is
    this field alone).
  0x0D after the descriptors, then the records: a blank (not deleted) and the field
    texts, blank-padded to their widths; 0x1A after the last record.
"""
import struct

LANGUAGE_DRIVER = 0x1B


def write_table(path, fields, records, date, production_index=False, tagged=()):
    """fields: [(name, width)]; records: iterables of texts, one per field, ASCII, each at
    most its field's width; date: (year, month, day)."""
    record_length = 1 + sum(w for _, w in fields)
    header_length = 32 + 32 * len(fields) + 1
    rows = []
    for rec in records:
        parts = [b' ']
        for (name, width), text in zip(fields, rec):
            raw = text.encode('ascii')
            if len(raw) > width:
                raise ValueError('%s: text %r is wider than %d' % (name, text, width))
            parts.append(raw.ljust(width, b' '))
        row = b''.join(parts)
        assert len(row) == record_length
        rows.append(row)
    year, month, day = date
    head = bytearray(32)
    head[0] = 0x03
    head[1:4] = bytes((year - 1900, month, day))
    struct.pack_into('<IHH', head, 4, len(rows), header_length, record_length)
    head[28] = 1 if production_index else 0
    head[29] = LANGUAGE_DRIVER
    desc = bytearray()
    for name, width in fields:
        d = bytearray(32)
        d[0:len(name)] = name.encode('ascii')
        d[11] = ord('C')
        d[16] = width
        d[31] = 1 if (production_index and name in tagged) else 0
        desc += d
    with open(path, 'wb') as f:
        f.write(bytes(head))
        f.write(bytes(desc))
        f.write(b'\x0d')
        f.write(b''.join(rows))
        f.write(b'\x1a')
