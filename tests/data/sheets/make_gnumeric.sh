#!/bin/sh
# Makes gnumeric_biff8.xls and gnumeric_biff7.xls: xlwt_dates.xls read by
# Gnumeric (Debian package gnumeric) and written again by its own BIFF8 and
# BIFF5/7 exporters. Run from this folder.
set -e
ssconvert --export-type=Gnumeric_Excel:excel_biff8 xlwt_dates.xls gnumeric_biff8.xls
ssconvert --export-type=Gnumeric_Excel:excel_biff7 xlwt_dates.xls gnumeric_biff7.xls
