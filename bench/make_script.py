"""Prints the installation script of the benchmark's tree: every file below
the folder given, installed to the same place below the destination."""
import os
import sys
from xml.sax.saxutils import escape, quoteattr

root = sys.argv[1]
names = []
for folder, dirs, files in os.walk(root):
    dirs.sort()
    for f in sorted(files):
        names.append(os.path.relpath(os.path.join(folder, f), root).replace("/", "\\"))

print('<?xml version="1.0" encoding="utf-8"?>')
print("<Installer>")
print("  <setup>")
print("    <license>")
print('      <File name="License_EN.rtf" lang-family="EN"/>')
print('      <File name="License_RU.rtf" lang-family="RU"/>')
print("    </license>")
print("  </setup>")
print("  <product>")
print("    <Settings>")
for key, value in [("ProductName", "YAVO"), ("Publisher", "YAVO Team"), ("ProductVersion", "5.10"),
                   ("ProductVersionId", "5109"), ("ProductVersionNo", "5.10.0.5109"),
                   ("BuildDate", "2024-05-17"), ("HomePage", "https://www.yavo.example/")]:
    print(f'      <Setting name="{key}" value="{value}"/>')
print("    </Settings>")
print("    <Components>")
for name in names:
    print(f"      <File name={quoteattr('$DEST' + name)}>{escape(name)}</File>")
print("    </Components>")
print("  </product>")
print("</Installer>")
