// What SDL's audio needs from the runtime in the browser: the audio context is resumed on the
// first touch, key or click (browsers start it suspended until the player does something).
mergeInto(LibraryManager.library, {
  td_web_audio_deps__deps: ['$autoResumeAudioContext', '$dynCall'],
  td_web_audio_deps: function () {},
});
