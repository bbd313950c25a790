# Reads a .dbf with Debian's python3-dbf, an independent dBASE reader, and prints the field
# list and every record (deletion mark and values) one per line.
import sys

import dbf

table = dbf.Table(sys.argv[1])
table.open(dbf.READ_ONLY)
fields = []
for name in table.field_names:
    info = table.field_info(name)
    fields.append("%s:%s:%d:%d" % (name.upper(), chr(info.field_type), info.length, info.decimal))
print(" ".join(fields))
print(len(table))
for record in table:
    values = []
    for name in table.field_names:
        value = record[name]
        if isinstance(value, str):
            value = value.rstrip()
        values.append(str(value))
    print(("*" if dbf.is_deleted(record) else " ") + "|".join(values))
table.close()
