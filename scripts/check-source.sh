#!/usr/bin/env bash
# Source rules that keep the code base in shape: every C++ file formatted with the repository's
# clang-format settings, no Qt or SDL header in the core or the command-line tool, one event loop
# and nothing that pumps it, no window handler named after an old form event, no message box or
# end of the program in the core, every widget named by its role and no form designer's name
# anywhere, camelCase member functions in the windows, no identifier in Japanese, no special time
# (99999, 99998) written as a number outside its header, the core's areas included in one
# direction only, without cycles, and the Python of the scripts and sessions clean by flake8
# (settings in .flake8).
# Prints what is wrong and exits 1; silent and 0 otherwise.
set -uo pipefail
cd "$(dirname "$0")/.."
status=0

mapfile -t sources < <(git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.h' 'tests/*.cpp' \
  'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if command -v clang-format >/dev/null 2>&1; then
  for f in "${sources[@]}"; do
    [ -f "$f" ] || continue
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
      echo "clang-format would change: $f"
      status=1
    fi
  done
else
  echo "clang-format is not installed: formatting not checked" >&2
  status=1
fi

layering=$(grep -rln -E '#include *[<"](Q[A-Za-z]+|SDL[^">]*)[">]' src/core src/cli 2>/dev/null)
if [ -n "$layering" ]; then
  echo "Qt or SDL headers under src/core or src/cli (both stay free of them):"
  echo "$layering"
  status=1
fi

# The core shows nothing, asks nothing and never ends the program: it returns its notices and
# failures as values, and the windows (through ui/common/window_host.h) or the commands decide what
# the user sees. No file under src/core declares or calls a message box, a question, the start of
# another program or the program's end.
telling=$(grep -rn -E '\b([Ss]howMessage|[Aa]skYesNo|[Aa]skOkCancel|[Ee]ndProgram|[Ss]tartDetached)\b|\b(std::)?(exit|_Exit|quick_exit|abort)\s*\(' src/core 2>/dev/null)
if [ -n "$telling" ]; then
  echo "Message boxes, questions or the program's end under src/core (return the outcome instead):"
  echo "$telling"
  status=1
fi

# One event loop: src/app's QApplication::exec(). Nothing else in the program runs or pumps one:
# no processEvents(), no QEventLoop, no exec() of a dialog, menu, drag or thread. A step that has
# to wait (a pause, another attempt at a file another program copy holds) is a later step of the
# one loop (ui/common/retry_later.h, the AppContext's steps). The one exception is the adapter
# for modal dialogs that give an answer back (ui/common/modal_dialog.cpp, whose comment says why);
# every message box, question and file or print dialog whose answer a step waits for goes through
# it (a dialog that needs no waiting step opens with QDialog::open and a continuation).
loops=$(perl -e '
  for my $f (@ARGV) {
    next unless -f $f;
    next if $f eq "src/app/main.cpp" || $f eq "src/ui/common/modal_dialog.cpp";
    open my $in, "<", $f or next;
    local $/;
    my $src = <$in>;
    $src =~ s{"(?:\\.|[^"\\\n])*"}{""}g;
    $src =~ s{//[^\n]*}{}g;
    $src =~ s{/\*(.*?)\*/}{my $c = $1; $c =~ tr/\n//cd; $c}gse;
    my $line = 1;
    for my $text (split /\n/, $src) {
      print "$f:$line: $text\n" if $text =~ /\bprocessEvents\b|\bQEventLoop\b|\bexec\s*\(/;
      $line++;
    }
  }' $(git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.h'))
if [ -n "$loops" ]; then
  echo "A second event loop or event pumping outside src/app (use a later step of the one loop):"
  echo "$loops"
  status=1
fi

handlers=$(grep -rn -E '\b(Form_[A-Z][a-z]+|[A-Za-z]+[0-9]*_(Click|DblClick|KeyDown|KeyPress|Change|Timer))\s*\(' src 2>/dev/null)
if [ -n "$handlers" ]; then
  echo "Handlers named after old form events (name them by what they do):"
  echo "$handlers"
  status=1
fi
# Widgets are named by role. Every objectName given in src/ui (setObjectName, or the role of a
# repeated control passed to Indexed, which appends its index) is a role name: lower camelCase
# letters, then the index digits, if any ("judgeButton", "tile7"). No string in src/ui, and no word
# anywhere in the sources, tests, scripts and documents, is a form designer's name: a control type
# followed by its number (with or without a bracketed index), an "lbl" label or an "frm" form.
designer='s?(?:Label|Picture|Shape|Timer|Command|List|Text|Combo|Option|Image|Frame|Check|[HV]Scroll|ProgressBar|MSFlexGrid)[0-9]+(?:\([0-9]+\))?'
roles=$(DESIGNER="$designer" perl -e '
  my $designer = $ENV{DESIGNER};
  my $old = qr/^(?:$designer)$|^lbl|frm/i;
  for my $f (@ARGV) {
    next unless -f $f;
    open my $in, "<", $f or next;
    local $/;
    my $src = <$in>;
    $src =~ s{//[^\n]*}{}g;
    $src =~ s{/\*.*?\*/}{}gs;
    while ($src =~ /\b(setObjectName|Indexed)\s*\(\s*(?:(?:QStringLiteral|QLatin1String)\s*\(\s*)?"([^"]*)"/g) {
      my ($call, $name) = ($1, $2);
      my $role = $call eq "Indexed" ? qr/^[a-z][A-Za-z]*$/ : qr/^[a-z][A-Za-z]*[0-9]*$/;
      print "$f: $call(\"$name\") is not a role name\n" if $name !~ $role || $name =~ $old;
    }
    while ($src =~ /"((?:\\.|[^"\\\n])*)"/g) {
      my $text = $1;
      print "$f: \"$text\" is a form designer name, not a role\n" if $text =~ $old;
    }
  }' $(git ls-files -co --exclude-standard 'src/ui/*.cpp' 'src/ui/*.h'))
designerWords=$(git ls-files -co --exclude-standard 'src/*' 'tests/*' 'bench/*' 'fuzz/*' 'scripts/*' \
  'docs/*' 'packaging/*' '*.md' '*.txt' | grep -E '\.(cpp|h|py|sh|md|txt|cmake|in|nsi|desktop)$' |
  grep -v '^scripts/check-source\.sh$' |
  xargs grep -n -E "\\b(${designer//\(\?:/(}|lbl[A-Za-z0-9]*|[A-Za-z]*([Ff]rm|FRM)[A-Za-z0-9]*)\\b" 2>/dev/null)
if [ -n "$roles$designerWords" ]; then
  echo "Controls and forms named as by a form designer (name them by role, e.g. \"judgeButton\"):"
  [ -n "$roles" ] && echo "$roles"
  [ -n "$designerWords" ] && echo "$designerWords"
  status=1
fi
# Qt's naming in src/ui: member functions are camelCase. A member function declared in a class of
# src/ui or defined as Class::name there starts with a lower-case letter; constructors and
# destructors, overrides (named by their base class, the core's RetryWait among them) and the free
# functions beside the windows (ShowHub) are not members of this kind. scripts/tidy.sh checks the
# same rule, and the members' data names, with clang-tidy (src/ui/.clang-tidy).
naming=$(perl -e '
  my (%overrides, @lines);
  for my $f (grep { /\.h$/ && -f } @ARGV) {
    open my $in, "<", $f or next;
    while (<$in>) { $overrides{$1} = 1 if /\b(\w+)\s*\([^;]*\boverride\b/; }
  }
  for my $f (@ARGV) {
    next unless -f $f;
    open my $in, "<", $f or next;
    my @classes;
    while (my $line = <$in>) {
      $line =~ s{//.*}{};
      if ($f =~ /\.cpp$/ && $line =~ /^(?:[\w<>,*&]+\s+)*[*&]?(?:\w+::)*([A-Z]\w*)::([A-Z]\w*)\s*\(/
          && $1 ne $2 && !$overrides{$2}) {
        print "$f:$.: $1::$2\n";
      }
      next unless $f =~ /\.h$/;
      push @classes, $1 if $line =~ /^\s*(?:class|struct)\s+(\w+)\b[^;]*$/;
      if ($line =~ /^\s+(?:(?:virtual|static|inline|explicit|constexpr)\s+)*[\w:<>,*&]+(?:\s+const)?[\s*&]+([A-Z]\w*)\s*\(/
          && $line !~ /^\s*(?:return|else|case|throw|new|delete|co_return)\b/
          && $line !~ /\boverride\b/ && !grep { $_ eq $1 } @classes) {
        print "$f:$.: $1\n";
      }
    }
  }' $(git ls-files -co --exclude-standard 'src/ui/*.cpp' 'src/ui/*.h'))
if [ -n "$naming" ]; then
  echo "Member functions in src/ui not in camelCase (Qt names them so):"
  echo "$naming"
  status=1
fi
# Identifiers are English: Japanese appears only inside string literals and comments.
japanese=$(perl -0777 -ne '
  s{"(?:\\.|[^"\\\n])*"}{""}g; s{//[^\n]*}{}g; s{/\*.*?\*/}{}gs;
  print "$ARGV\n" if /[^\x00-\x7f]/' $(git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.h'))
if [ -n "$japanese" ]; then
  echo "Identifiers written in Japanese (keep Japanese in displayed strings):"
  echo "$japanese"
  status=1
fi
# The special times are named once, in src/core/records/sentinels.h (kTimeOutSeconds, kNoBestTime,
# kCountsAsTimeOutFrom): no other code, tests and benchmarks included, writes 99999 or 99998 as a
# number. Texts and comments may show them.
sentinels=$(perl -ne '
  my $l = $_; $l =~ s{"(?:\\.|[^"\\])*"}{""}g; $l =~ s{//.*}{};
  print "$ARGV:$.: $_" if $l =~ /(?<![\w.])9999[89](?![\w.])/;
  close ARGV if eof' $(printf '%s\n' "${sources[@]}" | grep -v '^src/core/records/sentinels\.h$'))
if [ -n "$sentinels" ]; then
  echo "The special times written as numbers (use the names in src/core/records/sentinels.h):"
  echo "$sentinels"
  status=1
fi
# The areas of the core depend on one another in one direction only. Each area may include its own
# headers and those of the areas before it in this order, never those after it; hub and admin sit
# side by side and include neither each other:
#   platform <- installation <- records <- roster <- drill <- hub, admin <- report <- app
# platform: text, files, clock, system services; installation: folders, settings, catalogue,
# sound table; records: the results file, scan, statistics, standards; roster: pupils and the
# name list; drill: one run and its evaluation; hub and admin: the screens' figures and the
# teachers' tools; report: the teacher's view of the class (its lines, sheets and PDF); app: the
# application state and the steps that work on all of it (start-up, installation check, demo
# history). A file that includes a later area, a folder missing from the
# order, or a cycle of includes between core files fails, naming the files.
graph=$(perl -e '
  my %rank = (platform => 0, installation => 1, records => 2, roster => 3, drill => 4,
              hub => 5, admin => 5, report => 6, app => 7);
  my (%edges, @bad);
  for my $f (@ARGV) {
    next unless -f $f;
    my ($area) = $f =~ m{^src/core/([^/]+)/} or next;
    push @bad, "$f: the area \"$area\" has no place in the order" unless exists $rank{$area};
    open my $in, "<", $f or next;
    while (<$in>) {
      next unless m{^\s*#\s*include\s*"core/(([^/"]+)/[^"]+)"};
      my ($target, $to) = ("src/core/$1", $2);
      push @{$edges{$f}}, $target;
      next if $to eq $area || !exists $rank{$area};
      if (!exists $rank{$to}) {
        push @bad, "$f includes $target: the area \"$to\" has no place in the order";
      } elsif ($rank{$to} >= $rank{$area}) {
        push @bad, "$f includes $target: $area may not depend on $to";
      }
    }
  }
  # Cycles between files: a depth-first walk that reports the path back to a file on the stack.
  my (%state, @stack, %seen);
  my $walk;
  $walk = sub {
    my ($f) = @_;
    $state{$f} = 1; push @stack, $f;
    for my $t (@{$edges{$f} || []}) {
      if (($state{$t} // 0) == 1) {
        my @cycle = (@stack[(grep { $stack[$_] eq $t } 0..$#stack)[0] .. $#stack], $t);
        my $key = join " ", sort @cycle;
        push @bad, "include cycle: " . join(" -> ", @cycle) unless $seen{$key}++;
      } elsif (!$state{$t}) {
        $walk->($t);
      }
    }
    pop @stack; $state{$f} = 2;
  };
  for my $f (sort keys %edges) { $walk->($f) unless $state{$f}; }
  print "$_\n" for @bad;
' $(git ls-files -co --exclude-standard 'src/core/*.cpp' 'src/core/*.h'))
if [ -n "$graph" ]; then
  echo "Include graph of the core against its order (see the comment in scripts/check-source.sh):"
  echo "$graph"
  status=1
fi
# The Python of the scripted sessions and helper scripts: flake8 (pyflakes and pycodestyle).
mapfile -t python < <(git ls-files -co --exclude-standard '*.py')
if [ ${#python[@]} -gt 0 ]; then
  if /usr/bin/python3 -m flake8 --version >/dev/null 2>&1; then
    if ! /usr/bin/python3 -m flake8 "${python[@]}"; then
      status=1
    fi
  else
    echo "flake8 is not installed (scripts/install-deps.sh installs it): Python not checked" >&2
    status=1
  fi
fi
exit $status
