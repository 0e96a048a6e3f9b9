#!/bin/bash
# Round trip through ipk: a tree with nested folders, an empty file and a
# non-ASCII name is packed, listed, verified and extracted again; damaged
# packages, names leaving the output folder (packed or extracted) and usage
# errors are refused.
# Usage: ipk_roundtrip_test.sh IPK HOST_IPK RAW_PACK WORKDIR [RUNNER...]
# RUNNER (e.g. the Wine runner and its arguments) runs IPK and RAW_PACK;
# HOST_IPK runs here and packs files whose names only a Linux file system
# holds.
set -euo pipefail
ipk=$1; host_ipk=$2; raw_pack=$3; work=$4; shift 4
run=("$@")
export LC_ALL=C.UTF-8

fail() { echo "FAIL: $*" >&2; exit 1; }
ipk() { "${run[@]}" "$ipk" "$@"; }
raw_pack() { "${run[@]}" "$raw_pack" "$@"; }

rm -rf "$work"
mkdir -p "$work/tree/sub/deeper"
cd "$work"
printf 'top\n' > tree/top.txt
: > tree/sub/empty.bin
seq 1 30000 > tree/sub/deeper/numbers.txt
printf 'umlaut' > "tree/sub/Grüße-файл.txt"

ipk pack out.ipk tree
ipk verify out.ipk >/dev/null
ipk list out.ipk | tr -d '\r' > list.txt
size=$(stat -c %s tree/sub/deeper/numbers.txt)
# The index comes first (24 bytes of header, then per file 10 bytes and the
# UTF-16 name: 60 code units in all), then the files grouped by extension,
# then by path.
i=184
printf '0\t%s\t::index\n%s\t0\tsub\\empty.bin\n%s\t6\tsub\\Grüße-файл.txt\n%s\t%s\tsub\\deeper\\numbers.txt\n%s\t4\ttop.txt\n' \
  $i $i $i $((i + 6)) "$size" $((i + 6 + size)) > expected.txt
diff expected.txt list.txt || fail "listing"

ipk extract out.ipk outdir
diff -r tree outdir || fail "extracted tree differs"
ipk extract out.ipk one 'sub\deeper\numbers.txt' 'TOP.TXT'
cmp tree/sub/deeper/numbers.txt one/sub/deeper/numbers.txt || fail "named extract"
test -f one/TOP.TXT || fail "name as asked"
test ! -e one/sub/empty.bin || fail "only the named entries"

# Another level and seed give another package that opens with that seed only.
ipk pack --level 0 --seed 0x1234 out0.ipk tree
ipk verify --seed 4660 out0.ipk >/dev/null
set +e
ipk verify out0.ipk 2>err.txt; status=$?
set -e
[ $status -eq 1 ] || fail "wrong seed: exit $status"

# A damaged package: the reader's message on standard error, exit 1.
cp out.ipk bad.ipk
printf 'ipk5' | dd of=bad.ipk conv=notrunc status=none
set +e
ipk verify bad.ipk 2>err.txt; status=$?
set -e
[ $status -eq 1 ] || fail "damaged package: exit $status"
grep -q "Package was corrupted" err.txt || fail "damaged package message: $(cat err.txt)"
head -c 5 out.ipk > short.ipk
set +e
ipk verify short.ipk 2>err.txt; status=$?
set -e
[ $status -eq 1 ] && grep -q "Stream read error" err.txt || fail "short package: $status $(cat err.txt)"

# Usage errors exit 2.
for args in "" "frobnicate" "list" "pack --level 10 x.ipk tree" "verify --seed 0x100000000 out.ipk" \
            "list --bogus out.ipk" "verify a b"; do
  set +e
  ipk $args >/dev/null 2>&1; status=$?
  set -e
  [ $status -eq 2 ] || fail "usage error '$args': exit $status"
done

# Pack refuses files whose names would make entries that leave the folder
# they are written into, and writes no package.
for name in '..\escaped.txt' 'a\..\..\up.txt' '.. \x.txt' 'C:x.txt' 'x.txt:stream' '\abs.txt'; do
  rm -rf unsafe && mkdir unsafe
  printf 'x' > unsafe/fine.txt
  printf 'x' > "unsafe/$name"
  set +e
  "$host_ipk" pack unsafe.ipk unsafe 2>err.txt; status=$?
  set -e
  [ $status -eq 1 ] && grep -qF "would leave the folder it is written into" err.txt ||
    fail "pack of unsafe name $name: $status $(cat err.txt)"
  test ! -e unsafe.ipk || fail "pack wrote a package with $name"
done

# Names that would leave the output folder are refused by extract before
# anything is written.
printf 'x' > fine.txt
raw_pack evil.ipk '..\escaped.txt' fine.txt 'a\..\..\up.txt' fine.txt 'C:x.txt' fine.txt fine.txt fine.txt
for name in '..\escaped.txt' 'a\..\..\up.txt' 'C:x.txt'; do
  set +e
  ipk extract evil.ipk evilout "$name" 2>err.txt; status=$?
  set -e
  [ $status -eq 1 ] || fail "unsafe name $name: exit $status"
done
set +e
ipk extract evil.ipk evilout 2>err.txt; status=$?
set -e
[ $status -eq 1 ] || fail "unsafe names in a full extract: exit $status"
test ! -e evilout/fine.txt || fail "wrote before refusing"
test ! -e escaped.txt && test ! -e ../escaped.txt || fail "escaped"
ipk extract evil.ipk evilout fine.txt
test -f evilout/fine.txt || fail "safe name next to unsafe ones"

# The index's name is not a file's; verify counts the files without it.
ipk verify out.ipk | grep -q ": 4 files and an index, payload" || fail "verify: $(ipk verify out.ipk)"
mkdir -p taken
printf 'x' > 'taken/::index'
set +e
"$host_ipk" pack taken.ipk taken 2>err.txt; status=$?
set -e
[ $status -eq 1 ] && grep -q "the package index has that name" err.txt || fail "a file named ::index: $status $(cat err.txt)"
echo "ipk round trip passed"
