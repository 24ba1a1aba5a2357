// The page's side of the game, run before main: the command line from the page's address, the saves'
// folder kept in IndexedDB, the pace of the frames, and sound resumed by a touch.
(() => {
  const params = new URLSearchParams(location.search);
  const saves = '/save';
  // ?autoplay lets the bot play (?autoplay=guided: its guided form), ?seed=N fixes the seed, ?stats shows the
  // frame statistics; ?save=show prints the save instead of playing.
  const args = ['--data-dir', saves];
  if (params.get('save') === 'show') {
    args.unshift('save', 'show');
  } else {
    if (params.has('autoplay')) args.push('--autoplay', ...(params.get('autoplay') === 'guided' ? ['guided'] : []));
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    if (params.has('stats')) args.push('--stats');
  }
  Module.arguments = args;

  // Copies of the folder into IndexedDB run one at a time; requests made meanwhile become one more copy.
  let copying = false;
  let again = false;
  Module.stackfortPersisted = 0;
  Module.stackfortPersist = () => {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, (error) => {
      copying = false;
      if (error) console.error('stackfort: the save could not be kept in IndexedDB:', error);
      else Module.stackfortPersisted++;
      if (again) {
        again = false;
        Module.stackfortPersist();
      }
    });
  };
  // A tab closed or sent to the background may never run again: what it holds goes to IndexedDB now.
  addEventListener('visibilitychange', () => document.hidden && Module.stackfortPersist());
  addEventListener('pagehide', () => Module.stackfortPersist());

  // Ends a frame of the game (device/frame_wait_browser.cpp): at the first animation frame once `ms` have
  // passed, so frames go at the display's pace, each one shown, and the browser keeps its turns for input
  // and drawing between them. A hidden page gets no animation frames; there a timer (which the browser
  // slows down) ends the wait, so the paused game still reads its events.
  Module.stackfortNextFrame = (ms) => new Promise((resolve) => {
    const until = performance.now() + ms;
    let done = false;
    const finish = () => {
      if (done) return;
      done = true;
      resolve();
    };
    const next = () => requestAnimationFrame(() => (until - performance.now() > 8 ? next() : finish()));
    next();
    setTimeout(finish, Math.max(ms, 0) + 250);
  });

  Module.preRun = (Module.preRun || []).concat(() => {
    FS.mkdir(saves);
    FS.mount(IDBFS, {}, saves);
    addRunDependency('saves');
    FS.syncfs(true, (error) => {
      if (error) console.error('stackfort: the save in IndexedDB could not be read:', error);
      removeRunDependency('saves');
    });
    if (Module.stackfortSafeArea) ENV.STACKFORT_SAFE_AREA = Module.stackfortSafeArea;
  });

  // Browsers start sound only from a touch, a click or a key. SDL resumes its audio context at the first
  // one; this resumes it again whenever the browser has suspended it since (a call, another tab's sound).
  const resumeSound = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state !== 'running') context.resume();
  };
  for (const type of ['touchstart', 'touchend', 'pointerdown', 'keydown'])
    addEventListener(type, resumeSound, {capture: true, passive: true});
})();
