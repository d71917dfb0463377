#!/usr/bin/env python3
# Finds the file-scope names that would clash in a unity build's batches (MIS_UNITY in
# CMakeLists.txt): a name at file scope (anonymous namespace or static) that two sources
# of one target define, or that one defines in the global anonymous namespace while a
# header's namespace, opened by a using-directive in a source of the same target,
# declares it too. Any two sources of a target may share a batch as sources come and go,
# so each such name wants a home of its own: a distinct name, or, for a test source, its
# whole body in a namespace of its own. Functions of one name but different parameters
# are overloads, and type aliases of one name for one type are the same alias twice:
# neither is a clash. Prints each clash and exits 1 when there is one.
# Run from the top folder: tools/unity/clashes.py (needs universal-ctags).
import subprocess,collections,re,sys,glob
out=subprocess.run(['ctags','-R','--languages=C++','--kinds-C++=+p-m-e-l-z-h-L-D','--fields=+sZKfS','-x',
                    '--_xformat=%N\t%F\t%{scope}\t%K\t%{file}\t%n\t%{signature}\t%{typeref}','Classes','Platform','tests'],
                   capture_output=True,text=True).stdout
# The target a source belongs to: the library, the stand-in, or its test program.
def target(f):
    if f.startswith('Classes/'): return 'mis'
    if f.startswith('Platform/'): return 'platform'
    if f.startswith('tests/support'): return 'support'
    return 'test_'+f.split('/')[1]
# Names that are no clash: test macros' expansions.
noise={'TEST','TEST_F','TEST_P','PrintTo'}
# Sources compiled on their own (MIS_UNITY_ALONE): a private type of the same name as
# another source's is what their test is about.
alone={'tests/Platform/SingletonsOtherFile.cpp'}
# (target, name) -> sources defining it at file scope; (namespace, name) -> headers.
d=collections.defaultdict(set)
hdr=collections.defaultdict(set)
top=collections.defaultdict(set)   # (target, name) defined in the global anonymous namespace
aliases=collections.defaultdict(set)   # (target, name) -> the types an alias names (None: no alias)
for line in out.splitlines():
    n,f,sc,k,fl,ln,sig,ref=(line.split('\t')+['',''])[:8]
    if k in ('function','prototype'): n_sig=n+sig
    else: n_sig=n
    if f.endswith('.h') and sc and '__anon' not in sc and k not in ('member','function') or (f.endswith('.h') and sc and '::' not in sc and k in ('function','variable','struct','class','typedef')):
        hdr[(sc,n_sig)].add(f)
    if not f.endswith('.cpp') or n in noise or k=='namespace' or f in alone: continue
    last=sc.split('::')[-1] if sc else ''
    if last.startswith('__anon') or (sc=='' and fl=='file'):
        prefix=sc.split('__anon')[0]
        d[(target(f),prefix+n_sig)].add(f)
        if k=='typedef': aliases[(target(f),prefix+n_sig)].add(ref)
        else: aliases[(target(f),prefix+n_sig)].add(None)
        if prefix=='': top[(target(f),n_sig)].add(f)
# The namespaces each target's sources open with a using-directive.
uses=collections.defaultdict(set)
for f in glob.glob('Classes/**/*.cpp',recursive=True)+glob.glob('Platform/**/*.cpp',recursive=True)+glob.glob('tests/**/*.cpp',recursive=True):
    for m in re.finditer(r'^\s*using namespace ([\w:]+);',open(f).read(),re.M):
        uses[target(f)].add(m.group(1))
found=0
for (t,n),fs in sorted(d.items()):
    if len(fs)>1 and not (len(aliases[(t,n)])==1 and None not in aliases[(t,n)]):
        print(f'{t}: {n} in {", ".join(sorted(fs))}'); found+=1
for (t,n),fs in sorted(top.items()):
    for ns in sorted(uses[t]):
        if (ns,n) in hdr:
            print(f'{t}: {n} in {", ".join(sorted(fs))} and namespace {ns} ({", ".join(sorted(hdr[(ns,n)]))})'); found+=1
sys.exit(1 if found else 0)
