// Runs before the game starts in the browser: the page's address picks a few options, and the save
// folder is mounted on IndexedDB and read back before main() opens the store.
(function () {
  // ?autopilot=1&seed=3&autopilot-noise=120: only these options come from the address.
  var allowed = { 'autopilot': false, 'autopilot-noise': true, 'autopilot-decline': false, 'seed': true,
                  'mute': false, 'level': true, 'open': true, 'prefs-dump': false, 'lang': true,
                  'reduce-flashing': false, 'no-shake': false };
  var args = [];
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  query.split('&').forEach(function (pair) {
    if (!pair) return;
    var eq = pair.indexOf('=');
    var key = decodeURIComponent(eq < 0 ? pair : pair.substring(0, eq));
    var value = eq < 0 ? '' : decodeURIComponent(pair.substring(eq + 1).replace(/\+/g, ' '));
    if (!Object.prototype.hasOwnProperty.call(allowed, key)) return;
    if (allowed[key]) {
      args.push('--' + key, value);
    } else if (value !== '0' && value !== 'false') {
      args.push('--' + key);
    }
  });
  Module['arguments'] = (Module['arguments'] || []).concat(args);
  Module['preRun'] = [].concat(Module['preRun'] || [], [function () {
    FS.mkdir('/save');
    FS.mount(IDBFS, {}, '/save');
    ENV['XDG_DATA_HOME'] = '/save';
    // The browser's language stands for the desktop's LANG (?lang=CODE still wins).
    var browserLang = (typeof navigator !== 'undefined' && (navigator.language || (navigator.languages || [])[0])) || '';
    if (browserLang) ENV['LANG'] = browserLang.replace('-', '_') + '.UTF-8';
    addRunDependency('saves');
    FS.syncfs(true, function (err) {
      if (err) console.error('tetherdrift: the saves in this browser could not be read: ' + err);
      removeRunDependency('saves');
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
