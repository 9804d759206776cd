#!/usr/bin/env python3
"""Lists the functions of a WebAssembly program that can reach a waiting import, for ASYNCIFY_ONLY.

    asyncify_only.py WASM_DIS PROGRAM.wasm OUT.txt IMPORT [--expect NAME]...

PROGRAM.wasm is the program as the linker wrote it for the browser, but without ASYNCIFY and
with its function names kept (--profiling-funcs, and -O0 so that binaryen leaves it as it is).
ASYNCIFY must instrument every function that can be on the stack while IMPORT waits; left to
itself it takes every indirect call and every `invoke_` trampoline (a call that may throw, with
JavaScript-based exceptions) for one that can reach it. Here the call graph is read from the
program's text (WASM_DIS prints it):
- a direct call reaches its callee;
- an `invoke_` trampoline whose table index is a constant reaches that table entry;
- any other `invoke_` trampoline and every `call_indirect` (virtual functions, std::function,
  function pointers) reach every table entry of their signature;
and the functions from which IMPORT can be reached are written to OUT.txt, one pattern a line.
binaryen's optimisations, which run before ASYNCIFY, keep what each function does: a function
inlined into another makes its caller reach what it reached, and a caller of one that can wait
is listed already. The functions they and emcc add are listed by pattern: the table's `dynCall_`
entry points (with JavaScript's `invoke_` trampolines in between, they are on the stack under a
wait), their `legalstub$` wrappers and binaryen's `byn$` functions (merged functions call the
originals' differences through a pointer). Listed functions that optimisation inlined away make
binaryen warn that a pattern matched nothing. Every character that emcc or binaryen would read
as something else in such a list becomes `*`, the list's wildcard, which can only match more.
Each --expect NAME must be among them.
"""
import re
import subprocess
import sys

FUNC = re.compile(r'^ \(func \$(\S+)(.*)$')
IMPORT = re.compile(r'^ \(import "[^"]*" "[^"]*" \(func \$(\S+)(.*)\)\)$')
TYPE = re.compile(r'^ \(type \$(\S+) \(func(.*)\)\)$')
ELEM = re.compile(r'^ \(elem (?:\$\S+ )?\(i32\.const (\d+)\)(.*)\)$')
CALL = re.compile(r'\(call \$([^\s)]+)')
CALL_INDIRECT = re.compile(r'\(call_indirect (?:\$\S+ )?\(type \$([^\s)]+)\)')
CONST = re.compile(r'^\s*\(i32\.const (\d+)\)$')


def signature(text):
    params = tuple(t for _, types in re.findall(r'\(param (\$\S+ )?([^)]*)\)', text) for t in types.split())
    result = re.search(r'\(result ([^)]*)\)', text)
    return params, tuple(result.group(1).split()) if result else ()


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def pattern(name):
    # emcc reads '.', '#' and '?' as ' ', '&' and ','; binaryen splits the list at commas and
    # joins the parts again while brackets are open.
    return re.sub(r'[.#?,()<>\[\]{}]', '*', name)


def main():
    args = sys.argv[1:]
    expected = [args[i + 1] for i, a in enumerate(args) if a == '--expect']
    args = [a for i, a in enumerate(args) if a != '--expect' and (i == 0 or args[i - 1] != '--expect')]
    wasm_dis, program, out, target = args
    lines = subprocess.run([wasm_dis, program], check=True, capture_output=True, text=True).stdout.split('\n')

    types, signatures, imports, table = {}, {}, set(), {}
    calls, indirect, dynamic_invokes, constant_invokes = {}, {}, {}, {}
    current = None
    invoke = None  # an `invoke_` call whose first operand (the table index) is on the next line
    for line in lines:
        if invoke is not None:
            constant = CONST.match(line)
            (constant_invokes[current].add(int(constant.group(1))) if constant
             else dynamic_invokes[current].add(invoke))
            invoke = None
        if m := FUNC.match(line):
            current = m.group(1)
            signatures[current] = signature(m.group(2))
            for table_of_calls in (calls, indirect, dynamic_invokes, constant_invokes):
                table_of_calls[current] = set()
            continue
        if line.startswith(' (') and not line.startswith('  '):
            current = None
            if m := IMPORT.match(line):
                signatures[m.group(1)] = signature(m.group(2))
                imports.add(m.group(1))
            elif m := TYPE.match(line):
                types[m.group(1)] = signature(m.group(2))
            elif m := ELEM.match(line):
                for offset, name in enumerate(re.findall(r'\$([^\s)]+)', m.group(2))):
                    table[int(m.group(1)) + offset] = name
            elif line.startswith(' (elem'):
                sys.exit(f'asyncify_only: a table segment this tool does not read: {line[:80]}')
            continue
        if current is None:
            continue
        found = CALL.findall(line)
        for callee in found:
            calls[current].add(callee)
            if callee in imports and callee.startswith('invoke_'):
                invoke = callee
        indirect_types = CALL_INDIRECT.findall(line)
        indirect[current].update(types[t] for t in indirect_types)
        if line.count('(call ') != len(found) or line.count('call_indirect') != len(indirect_types):
            sys.exit(f'asyncify_only: a call this tool does not read: {line.strip()[:80]}')

    by_signature = {}
    for name in table.values():
        by_signature.setdefault(signatures[name], set()).add(name)
    callers = {}
    for caller in calls:
        callees = set(calls[caller]) | {table[i] for i in constant_invokes[caller]}
        for sig in indirect[caller]:
            callees |= by_signature.get(sig, set())
        for trampoline in dynamic_invokes[caller]:
            params, results = signatures[trampoline]
            callees |= by_signature.get((params[1:], results), set())
        for callee in callees:
            callers.setdefault(callee, set()).add(caller)

    if target not in imports:
        sys.exit(f'asyncify_only: {program} does not import {target}')
    reached, stack = {target}, [target]
    while stack:
        for caller in callers.get(stack.pop(), ()):
            if caller not in reached:
                reached.add(caller)
                stack.append(caller)
    names = sorted(unescape(name) for name in reached if name in calls)
    missing = [name for name in expected if name not in names]
    if missing:
        sys.exit(f'asyncify_only: {", ".join(missing)} cannot reach {target} in {program}?')
    with open(out, 'w') as file:
        file.write(''.join(pattern(name) + '\n' for name in names) + 'dynCall_*\nlegalstub$*\nbyn$*\n')
    print(f'asyncify_only: {len(names)} of {len(calls)} functions can reach {target}')


if __name__ == '__main__':
    main()
