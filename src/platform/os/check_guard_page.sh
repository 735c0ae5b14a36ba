#!/usr/bin/env bash
# Checks a program built with the guard of running_image.cpp: the guard's entry page must hold
# everything the guard runs before its other pages are its own, since a page of the program file
# that the process has not taken into memory of its own may be read from a network folder that
# does not answer, and a read that fails there is a SIGBUS. Fails (status 1, naming each
# instruction) where
# - the section vesk_guard_entry does not start a page or is longer than one;
# - an instruction of it jumps or calls elsewhere than into the section, or through a register;
# - it reads, writes or calls through memory that is not its own page, a slot the loader filled
#   with an address of a library (written at the start, so a page of the process's own), or
#   memory past the file's data (never read from the file);
# - it takes an address other than of these, or of the bounds of the guard's sections, which it
#   only hands to the calls that take those pages.
# A program without the section passes. Usage: check_guard_page.sh PROGRAM
set -euo pipefail

program=$1
page=4096
fail() {
  echo "check_guard_page: $program: $*" >&2
  exit 1
}

section=$(readelf -SW "$program" | sed -nE 's/^ *\[ *[0-9]+\] vesk_guard_entry +//p')
[ -n "$section" ] || exit 0
if ! readelf -hW "$program" | grep -q 'Machine: *Advanced Micro Devices X86-64'; then
  echo "check_guard_page: $program: the guard's page is checked on x86-64 only" >&2
  exit 0
fi
read -r _ address _ size _ <<<"$section"
entry_start=$((16#$address))
entry_end=$((entry_start + 16#$size))
((entry_start % page == 0)) || fail "the guard's entry section does not start a page"
((entry_end - entry_start <= page)) || fail "the guard's entry section is longer than a page"

symbols=$(readelf -sW "$program")
value_of() {
  awk -v name="$1" '$8 == name { print $2; exit }' <<<"$symbols"
}
# Its words: objects, not instructions.
mapfile -t words < <(awk -v start="$entry_start" -v end="$entry_end" '
  function hex(s,   i, v) { v = 0; s = tolower(s)
    for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
    return v }
  $4 == "OBJECT" { a = hex($2); if (a >= start && a < end) printf "%d %d\n", a, a + $3 }' \
  <<<"$symbols")
# The addresses it may take: the bounds of the guard's sections.
declare -A bounds=()
for name in __start_vesk_guard_entry __stop_vesk_guard_entry __start_vesk_guard_code \
            __stop_vesk_guard_code; do
  value=$(value_of "$name")
  [ -n "$value" ] && bounds[$((16#$value))]=1
done
# The slots the loader fills with an address of a library.
declare -A slots=()
while read -r offset _ type symbol_value _; do
  [ "$type" = R_X86_64_GLOB_DAT ] && [ "$((16#$symbol_value))" = 0 ] && slots[$((16#$offset))]=1
done < <(readelf -rW "$program" | grep -E '^[0-9a-f]+ ')
# Memory past the file's data of each loaded segment, from the first whole page.
anonymous=()
while read -r _ _ vaddr _ filesz memsz _; do
  vaddr=$((vaddr)); filesz=$((filesz)); memsz=$((memsz))
  first=$(((vaddr + filesz + page - 1) / page * page))
  ((vaddr + memsz > first)) && anonymous+=("$first $((vaddr + memsz))")
done < <(readelf -lW "$program" | grep -E '^ *LOAD ')

inside() {  # address start end
  (($1 >= $2 && $1 < $3))
}
own_memory() {  # address
  inside "$1" "$entry_start" "$entry_end" && return 0
  local range
  for range in "${anonymous[@]}"; do
    inside "$1" $range && return 0
  done
  return 1
}

faults=()
while IFS= read -r line; do
  [[ $line =~ ^\ *([0-9a-f]+):[[:space:]]+(.*)$ ]] || continue
  at=$((16#${BASH_REMATCH[1]}))
  instruction=${BASH_REMATCH[2]}
  in_words=0
  for range in "${words[@]}"; do
    inside "$at" $range && in_words=1 && break
  done
  ((in_words)) && continue
  read -r mnemonic operands <<<"$instruction"
  case $mnemonic in
    notrack | bnd | rep | repz | repnz | lock | data16 | cs | ds)
      read -r mnemonic operands <<<"$operands" ;;
  esac
  operands=${operands:-}
  if [[ $operands == *"(%rip)"* ]]; then
    [[ $operands =~ \#\ ([0-9a-f]+) ]] || { faults+=("$instruction"); continue; }
    target=$((16#${BASH_REMATCH[1]}))
    if [[ $mnemonic == lea ]]; then
      own_memory "$target" || [ -n "${slots[$target]:-}" ] || [ -n "${bounds[$target]:-}" ] ||
        faults+=("$instruction")
    elif [[ $mnemonic =~ ^(call|j[a-z]*)$ ]]; then
      [ -n "${slots[$target]:-}" ] || faults+=("$instruction")
    else
      own_memory "$target" || [ -n "${slots[$target]:-}" ] || faults+=("$instruction")
    fi
  elif [[ $mnemonic =~ ^(call|j[a-z]*|loop[a-z]*)$ ]]; then
    if [[ $operands =~ ^([0-9a-f]+)\  ]]; then
      inside "$((16#${BASH_REMATCH[1]}))" "$entry_start" "$entry_end" || faults+=("$instruction")
    else
      faults+=("$instruction")
    fi
  fi
done < <(objdump -dw --no-show-raw-insn -j vesk_guard_entry "$program")

if ((${#faults[@]} > 0)); then
  printf '%s\n' "${faults[@]}" >&2
  fail "the guard's entry page reaches beyond itself (above) before its pages are its own"
fi
