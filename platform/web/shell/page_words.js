// The page's own words, in Italian for a browser that asks for Italian and in English otherwise.
// The game's texts are the game's, in Italian whatever the browser asks for.
// Each entry gives an element's text, its accessible label and its tooltip, as it needs them.
const WORDS = {
  it: {
    keyboardLabel: { label: 'Tastiera del gioco' },
    playAgain: { text: 'Gioca ancora' },
    download: { text: 'Scarica la registrazione' },
    padLabel: { label: 'Tasti del gioco' },
    breakKey: { text: 'Ctrl+ Interr', label: 'Ctrl+Interr' },
    typeKey: { text: 'abc', label: 'Scrivi con la tastiera del telefono' },
    fullscreenKey: { label: 'Schermo intero' },
    backspaceKey: { label: 'Cancella' },
    enterKey: { text: 'Invio' },
    fullscreen: { text: 'Schermo intero', title: 'Schermo intero (Alt+Invio)' },
    breakButton: { text: 'Ctrl+Interr', title: 'Ctrl+Interr: sulla tastiera Ctrl+Pausa o Ctrl+Bloc Scorr' },
    squarePixels: { text: 'Pixel quadrati', title: 'Pixel quadrati al posto dell\u2019immagine in 4:3' },
    openRecording: { text: 'Apri una registrazione' },
    openRecordingTitle: { title: 'Riproduce una registrazione (zelto-race --record, o quella scaricata da questa pagina) in tempo reale; Esc la ferma' },
    note: { text: 'Fuori dallo schermo intero il browser tiene Ctrl+W, Ctrl+T, Ctrl+N e F11, ed Esc ne esce: Alt+Invio per avere ogni tasto.' },
    loading: (percent) => `Caricamento del gioco\u2026 ${percent}%`,
    loadFailed: (why) => `Il gioco non si \u00e8 caricato: ${why}`,
    noSound: (why) => `Niente suono: ${why}`,
    wrongRate: (rate) => `l\u2019audio del browser va a ${rate} Hz, non a 48000`,
    audioStalled: 'l\u2019audio del browser non \u00e8 partito',
    ended: {
      10: 'Questo file non \u00e8 una registrazione di Zelto Race.',
      11: 'Questa registrazione viene da una versione pi\u00f9 nuova di Zelto Race.',
      12: 'Questa registrazione \u00e8 troncata.',
      13: 'Questa registrazione \u00e8 danneggiata.',
      14: 'La riproduzione ha preso un\u2019altra strada rispetto alla partita registrata.',
      70: 'Il gioco si \u00e8 fermato per un errore inatteso.',
    },
  },
  en: {
    keyboardLabel: { label: 'Keyboard for the game' },
    playAgain: { text: 'Play again' },
    download: { text: 'Download the recording' },
    padLabel: { label: 'Game keys' },
    breakKey: { text: 'Ctrl+ Break', label: 'Ctrl+Break' },
    typeKey: { text: 'abc', label: 'Type with the phone\u2019s keyboard' },
    fullscreenKey: { label: 'Full screen' },
    backspaceKey: { label: 'Backspace' },
    enterKey: { text: 'Enter' },
    fullscreen: { text: 'Full screen', title: 'Full screen (Alt+Enter)' },
    breakButton: { text: 'Ctrl+Break', title: 'Ctrl+Break: on the keyboard Ctrl+Pause or Ctrl+Scroll Lock' },
    squarePixels: { text: 'Square pixels', title: 'Square pixels instead of the 4:3 picture' },
    openRecording: { text: 'Open a recording' },
    openRecordingTitle: { title: 'Plays a recording (zelto-race --record, or this page\u2019s download) in real time; Esc ends it' },
    note: { text: 'Outside full screen the browser keeps Ctrl+W, Ctrl+T, Ctrl+N and F11, and Esc leaves full screen: Alt+Enter for every key.' },
    loading: (percent) => `Loading the game\u2026 ${percent}%`,
    loadFailed: (why) => `The game could not load: ${why}`,
    noSound: (why) => `No sound: ${why}`,
    wrongRate: (rate) => `the browser's audio runs at ${rate} Hz, not 48000`,
    audioStalled: 'the browser\u2019s audio did not start',
    ended: {
      10: 'This file is not a recording of Zelto Race.',
      11: 'This recording comes from a newer version of Zelto Race.',
      12: 'This recording is cut short.',
      13: 'This recording is damaged.',
      14: 'The replay went another way than the recorded game.',
      70: 'The game stopped on an unexpected error.',
    },
  },
};

// The language the browser asks pages in first.
const language = /^it\b/i.test((navigator.languages && navigator.languages[0]) || navigator.language || '') ? 'it' : 'en';
const words = WORDS[language];

// Puts the words on every element that names an entry.
function applyWords() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll('[data-words]')) {
    const entry = words[element.dataset.words];
    if (entry.text !== undefined) element.textContent = entry.text;
    if (entry.label !== undefined) element.setAttribute('aria-label', entry.label);
    if (entry.title !== undefined) element.title = entry.title;
  }
}
