#!/usr/bin/python3
"""Makes xlwt_dates.xls, a BIFF8 workbook written by xlwt (Debian package
python3-xlwt): names in the first row, dates with a custom format in the
first column, numbers, booleans, text in several scripts, and enough long
shared strings that the SST runs over CONTINUE records. A second sheet must
not be read. Run with the system python3 from this folder."""
import datetime
import xlwt

wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Donn\u00e9es")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
stamp = xlwt.easyxf(num_format_str="dd/mm/yyyy hh:mm")
clock = xlwt.easyxf(num_format_str="hh:mm:ss")
money = xlwt.easyxf(num_format_str="#,##0.00")
ws.write(0, 0, "date")
ws.write(0, 1, "x")
ws.write(0, 2, "\u00fcber \u0394")
ws.write(0, 3, "flag")
ws.write(0, 4, "long")
for i in range(40):
    ws.write(i + 1, 0, datetime.date(2000, 1, 1) + datetime.timedelta(days=i), date)
    ws.write(i + 1, 1, i * 1.25, money)
    ws.write(i + 1, 2, "\u4e2d" * (i % 3) + "t%d" % i)
    ws.write(i + 1, 3, i % 2 == 0)
    # 300-character strings: the shared string table passes 8224 bytes.
    ws.write(i + 1, 4, ("%03d" % i) + "\u00e9" * 150 + "\u4e2d" * 147)
ws.write(41, 0, datetime.datetime(2001, 2, 3, 4, 5, 6), stamp)
ws.write(41, 1, datetime.time(12, 0, 0), clock)
ws.write(41, 2, 123456789)
other = wb.add_sheet("Other")
other.write(0, 0, "not read")
wb.save("xlwt_dates.xls")

# quarterly.xls: quarterly data 1990(1) to 1991(4) as the loader lays it
# out: names in the first row, "year-quarter" labels in the first column, a
# date column and a text column.
wb = xlwt.Workbook(encoding="utf-8")
ws = wb.add_sheet("Q")
for c, name in enumerate(["A", "B", "Day", "Town"]):
    ws.write(0, c + 1, name)
for i in range(8):
    ws.write(i + 1, 0, "%d-%d" % (1990 + i // 4, i % 4 + 1))
    ws.write(i + 1, 1, i + 0.5)
    ws.write(i + 1, 2, -i)
    ws.write(i + 1, 3, datetime.date(1990 + i // 4, 3 * (i % 4) + 1, 1), date)
    ws.write(i + 1, 4, ["Oslo", "Z\u00fcrich"][i % 2])
wb.save("quarterly.xls")
