// Runs before the game starts in the browser: the page's address picks a few options, one tab of
// this site plays at a time, and the save folder is mounted on IndexedDB and read back (once this
// tab may play) before main() opens the store.
(function () {
  // ?autopilot=1&seed=3&autopilot-noise=120: the options the address takes, each with the same
  // meaning as on the command line. true: the option takes a value; false: a switch (=1 or =0).
  var accepted = { 'autopilot': false, 'autopilot-noise': true, 'autopilot-decline': false, 'seed': true,
                   'mute': false, 'level': true, 'open': true, 'prefs-dump': false, 'clock-offset': true,
                   'ghost': true, 'lang': true, 'reduce-flashing': false, 'no-shake': false, 'server': true };
  var examples = { 'autopilot': '1', 'autopilot-noise': 'MS', 'autopilot-decline': '1', 'seed': 'S',
                   'mute': '1', 'level': 'N', 'open': 'NAME', 'prefs-dump': '1', 'clock-offset': 'DAYS',
                   'ghost': 'on|off', 'lang': 'CODE', 'reduce-flashing': '1', 'no-shake': '1', 'server': 'URL' };

  function el(tag, text) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  // A message over the game: a title, lines of text, optionally a list and a button.
  Module['tdNotice'] = function (title, lines, extra) {
    var box = document.getElementById('notice');
    if (!box) return;
    box.textContent = '';
    box.appendChild(el('h1', title));
    (lines || []).forEach(function (l) { box.appendChild(el('p', l)); });
    if (extra && extra.list) {
      var ul = el('ul');
      extra.list.forEach(function (l) { var li = el('li'); li.appendChild(el('code', l)); ul.appendChild(li); });
      box.appendChild(ul);
    }
    if (extra && extra.button) {
      var b = el('button', extra.button);
      b.id = 'notice-button';
      b.onclick = extra.onClick;
      box.appendChild(b);
    }
    box.style.display = 'flex';
    if (Module['setStatus']) Module['setStatus']('');
  };
  Module['tdHideNotice'] = function () {
    var box = document.getElementById('notice');
    if (box) box.style.display = 'none';
  };
  function acceptedList() {
    return Object.keys(accepted).map(function (k) { return '?' + k + '=' + examples[k]; });
  }
  // A usage error: its message and the options the address takes, on the page.
  function showUsage(message) {
    Module['tdNotice']('This address has an option the game cannot take', [message, 'The address takes:'],
                       { list: acceptedList() });
  }

  var args = [];
  var problem = '';
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  query.split('&').forEach(function (pair) {
    if (!pair || problem) return;
    var eq = pair.indexOf('=');
    var key, value;
    try {
      key = decodeURIComponent(eq < 0 ? pair : pair.substring(0, eq));
      value = eq < 0 ? '' : decodeURIComponent(pair.substring(eq + 1).replace(/\+/g, ' '));
    } catch (e) {
      problem = 'The address is not readable: "' + pair + '".';
      return;
    }
    if (!Object.prototype.hasOwnProperty.call(accepted, key)) {
      problem = 'Unknown address option "' + key + '".';
    } else if (accepted[key]) {
      args.push('--' + key, value);
    } else if (value === '' || value === '1' || value === 'true') {
      args.push('--' + key);
    } else if (value !== '0' && value !== 'false') {
      problem = 'The option "' + key + '" is a switch: ' + key + '=1 or ' + key + '=0, not "' + value + '".';
    }
  });
  Module['arguments'] = (Module['arguments'] || []).concat(args);

  // The game ended by itself (a usage error, or an option that only prints): show what it said.
  Module['tdExited'] = function (code) {
    var out = Module['tdOutput'] || [];
    var usageAt = out.findIndex(function (l) { return /^usage:/.test(l); });
    var said = (usageAt < 0 ? out : out.slice(0, usageAt)).filter(function (l) { return !/^\[(info|warning)\]/.test(l); });
    // The command line's words, as the address spells them: "--level 99" is level=99.
    said = said.map(function (l) {
      return l.replace(/^tetherdrift: /, '').replace(/--([a-z][a-z-]*) ([^\s:]+):/g, '$1=$2:')
        .replace(/--([a-z][a-z-]*) list\b/g, '$1=list')
        .replace(/--([a-z][a-z-]*)/g, '$1');
    });
    if (code === 2) showUsage(said.join(' ') || 'The game did not accept the address.');
    else if (code !== 0) Module['tdNotice']('The game stopped', said);
    else if (said.length) Module['tdNotice']('Tether Drift', said);
    else Module['tdNotice']('Tether Drift', [args.indexOf('--prefs-dump') >= 0 ? 'Nothing is saved in this browser yet.'
                                                                            : 'The game ended without a word.']);
  };

  // One tab plays: it holds the lock below. Another tab of the game waits with a button that asks
  // the playing one to save and stop; the store is read only once this tab holds the lock, so no
  // tab ever writes over what another one saved.
  var LOCK = 'tetherdrift-play';
  var channel = typeof BroadcastChannel !== 'undefined' ? new BroadcastChannel('tetherdrift') : null;
  var releaseLock = null;
  Module['tdStopped'] = false;

  function flushSaves(done) {
    if (Module['tdSyncing']) { setTimeout(function () { flushSaves(done); }, 20); return; }
    Module['tdSyncing'] = true;
    FS.syncfs(false, function (err) {
      Module['tdSyncing'] = false;
      if (err) console.error('tetherdrift: the saves could not be written to this browser: ' + err);
      done();
    });
  }
  function showElsewhere() {
    Module['tdNotice']('Tether Drift is open in another tab', ['Your coins and progress are kept there.'],
                       { button: 'Play here', onClick: function () { location.reload(); } });
  }
  // Another tab asked to play: save, stop for good, then let it have the lock.
  function stopForOtherTab() {
    if (Module['tdStopped'] || !releaseLock) return;
    if (Module['_td_web_stop']) Module['_td_web_stop']();
    Module['tdStopped'] = true;
    flushSaves(function () {
      var release = releaseLock;
      releaseLock = null;
      showElsewhere();
      release();
    });
  }
  // The lock was taken from this tab (it did not answer in time): stop without writing again.
  function lockLost() {
    if (Module['_td_web_stop'] && !Module['tdStopped']) Module['_td_web_stop']();
    Module['tdStopped'] = true;
    releaseLock = null;
    showElsewhere();
  }
  if (channel) {
    channel.onmessage = function (e) { if (e.data === 'play-here') stopForOtherTab(); };
  }
  function holdLock(options, granted) {
    return navigator.locks.request(LOCK, options, function (lock) {
      if (!lock) { granted(false); return; }
      granted(true);
      return new Promise(function (resolve) { releaseLock = resolve; });
    });
  }
  function whenThisTabMayPlay(start) {
    if (!(typeof navigator !== 'undefined' && navigator.locks && navigator.locks.request)) {
      console.log('tetherdrift: this browser cannot tell whether another tab plays (no Web Locks here)');
      start();
      return;
    }
    holdLock({ ifAvailable: true }, function (ok) {
      if (ok) { start(); return; }
      Module['tdNotice']('Tether Drift is open in another tab',
                         ['Only one tab plays at a time, so nothing earned in one is lost in another.'],
                         { button: 'Play here', onClick: takeOver });
    }).catch(lockLost);
    function takeOver() {
      Module['tdNotice']('Tether Drift is open in another tab', ['Saving the game there…']);
      if (channel) channel.postMessage('play-here');
      var got = false;
      holdLock({}, function () { got = true; Module['tdHideNotice'](); start(); }).catch(lockLost);
      // A tab that cannot answer (frozen, or without this page's code) gives the lock up after a while.
      setTimeout(function () {
        if (got) return;
        holdLock({ steal: true }, function () { if (!got) { got = true; Module['tdHideNotice'](); start(); } }).catch(lockLost);
      }, 10000);
    }
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
    if (problem) {
      // Nothing starts: the message and the accepted options stay on the page.
      addRunDependency('address');
      showUsage(problem);
      return;
    }
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    ENV['XDG_DATA_HOME'] = '/save';
    // The browser's language stands for the desktop's LANG (?lang=CODE still wins).
    var browserLang = (typeof navigator !== 'undefined' && (navigator.language || (navigator.languages || [])[0])) || '';
    if (browserLang) ENV['LANG'] = browserLang.replace('-', '_') + '.UTF-8';
    addRunDependency('saves');
    whenThisTabMayPlay(function () {
      FS.syncfs(true, function (err) {
        if (err) console.error('tetherdrift: the saves in this browser could not be read: ' + err);
        removeRunDependency('saves');
      });
    });
  }]);
  // The game counts its frames here (for the page's status and its tests).
  Module['tdFrames'] = 0;
})();
// Hidden pages get no animation frames: run one more (after the game has seen the change) so it
// pauses and writes its saves.
document.addEventListener('visibilitychange', function () {
  if (document.hidden) setTimeout(function () { if (Module['_td_web_frame_now']) Module['_td_web_frame_now'](); }, 0);
});
