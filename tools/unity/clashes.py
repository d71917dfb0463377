#!/usr/bin/env python3
# Lists the sources to compile on their own in a unity build (MIS_UNITY_ALONE in
# CMakeLists.txt): a name at file scope (anonymous namespace or static) that two sources
# of one target define, or that one defines while a header's namespace, opened by a
# using-directive in a source of the same target, declares too, would clash when both
# land in one batch. It picks few sources so that every such pair has at most one left
# in the batches. Run from the top folder: tools/unity/clashes.py (needs universal-ctags).
import subprocess,collections,re,sys,glob
out=subprocess.run(['ctags','-R','--languages=C++','--kinds-C++=+p-m-e-l-z-h-L-D','--fields=+sZKf','-x','--_xformat=%N\t%F\t%{scope}\t%K\t%{file}\t%n','Classes','Platform','tests'],capture_output=True,text=True).stdout
# The target a source belongs to: the library, the stand-in, or its test program.
def target(f):
    if f.startswith('Classes/'): return 'mis'
    if f.startswith('Platform/'): return 'platform'
    if f.startswith('tests/support'): return 'support'
    return 'test_'+f.split('/')[1]
# Names that are no clash: test macros' expansions, overloads and namespace names.
noise={'TEST','TEST_F','TEST_P','PrintTo','MISCommen','platform','testsupport','singletons_test'}
# (target, name) -> sources defining it at file scope; (namespace, name) -> headers.
d=collections.defaultdict(set)
hdr=collections.defaultdict(set)   # (namespace, name)
for line in out.splitlines():
    n,f,sc,k,fl,ln=line.split('\t')
    if f.endswith('.h') and sc and '__anon' not in sc and k not in ('member','function') or (f.endswith('.h') and sc and '::' not in sc and k in ('function','variable','struct','class','typedef')):
        hdr[(sc,n)].add(f)
    if not f.endswith('.cpp') or n in noise: continue
    last=sc.split('::')[-1] if sc else ''
    if last.startswith('__anon') or (sc=='' and fl=='file'):
        d[(target(f),sc.split('__anon')[0]+n)].add(f)
# The namespaces each target's sources open with a using-directive.
uses=collections.defaultdict(set)
for f in glob.glob('Classes/**/*.cpp',recursive=True)+glob.glob('Platform/**/*.cpp',recursive=True)+glob.glob('tests/**/*.cpp',recursive=True):
    for m in re.finditer(r'^using namespace ([\w:]+);',open(f).read(),re.M):
        uses[target(f)].add(m.group(1))
groups=[]
for (t,n),fs in sorted(d.items()):
    if len(fs)>1: groups.append(set(fs))
    for ns in uses[t]:
        if (ns,n.split('::')[-1]) in hdr:
            groups.append(set(fs)|{'HDR:'+ns})
# Greedy cover: take the source in most open clashes until none is left (ties by name,
# so the list is the same run after run).
skip=set()
while True:
    bad=[g for g in groups if len(g-skip)>1]
    if not bad: break
    cnt=collections.Counter(f for g in bad for f in g-skip if not f.startswith('HDR:'))
    skip.add(sorted(cnt.items(), key=lambda kv: (-kv[1], kv[0]))[0][0])
for f in sorted(skip): print('  '+f)
