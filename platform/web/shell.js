// shell.js -- the page's own code (shell.html loads it before the program,
// leveledit.js): the menu bar built from the program's menu, the canvas's
// mouse and the page's keys posted to the program, the dialogs, and
// window.LevelEditPage, which the program calls (page.js).  The ids and
// classes it uses are shell.html's.
(() => {
'use strict';
// What tests and the benchmark read: frames presented, the first one shown,
// the program ended.
window.leveledit = { frames: 0, ready: false, ended: false };

const $ = (id) => document.getElementById(id);

// Leaving the page (closing its tab, reloading, going elsewhere) is not the
// close box: the program gets no pass in which to keep a changed level.  So
// while it runs the browser asks first, as it does for any page with work
// that would be lost; Q, File > Exit and the close box end the program
// and keep what they keep, and the page then lets go without asking.
window.addEventListener('beforeunload', (e) => {
  if (!window.leveledit.ready || window.leveledit.ended) return;
  e.preventDefault();
  e.returnValue = '';
});
const canvas = $('screen');
const context = canvas.getContext('2d');

// Window messages and virtual keys, as the program knows them.
const WM_MOUSEMOVE = 0x200, WM_LBUTTONDOWN = 0x201, WM_LBUTTONUP = 0x202, WM_RBUTTONDOWN = 0x204;
const IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

// A label with "&" before its mnemonic, as a DOM fragment with it underlined.
function labelNode(text) {
  const span = document.createElement('span');
  span.className = 'label';
  for (let i = 0; i < text.length; i++) {
    if (text[i] === '&' && i + 1 < text.length) {
      i++;
      if (text[i] === '&') { span.append('&'); continue; }
      const u = document.createElement('u');
      u.textContent = text[i];
      span.append(u);
      continue;
    }
    span.append(text[i]);
  }
  return span;
}
function mnemonicOf(text) {
  const m = /&([^&])/.exec(text);
  return m ? m[1].toUpperCase() : '';
}

//
// The menu bar
//
const menubar = $('menubar');
let openTop = null;

function closeMenus() {
  if (openTop) openTop.classList.remove('open');
  openTop = null;
}
function openMenu(top) {
  closeMenus();
  openTop = top;
  top.classList.add('open');
}

function fillDropdown(dropdown, items) {
  for (const item of items) {
    if (item.separator) {
      dropdown.append(document.createElement('hr'));
      continue;
    }
    const [label, shortcut] = item.text.split('\t');
    const row = document.createElement('div');
    row.append(labelNode(label));
    if (shortcut !== undefined) {
      const s = document.createElement('span');
      s.className = 'shortcut';
      s.textContent = shortcut;
      row.append(s);
    }
    row.dataset.mnemonic = mnemonicOf(label);
    if (item.items) {
      row.className = 'submenu';
      const sub = document.createElement('div');
      sub.className = 'dropdown';
      fillDropdown(sub, item.items);
      row.append(sub);
    } else {
      row.className = 'item';
      row.dataset.command = String(item.id);
      if (item.checked) row.classList.add('checked');
      if (item.grayed) row.classList.add('grayed');
    }
    dropdown.append(row);
  }
}

function buildMenuBar(items) {
  menubar.textContent = '';
  for (const item of items) {
    const top = document.createElement('div');
    top.className = 'top';
    const button = document.createElement('button');
    button.className = 'menu';
    button.append(labelNode(item.text));
    top.dataset.mnemonic = mnemonicOf(item.text);
    top.append(button);
    if (item.items) {
      const dropdown = document.createElement('div');
      dropdown.className = 'dropdown';
      fillDropdown(dropdown, item.items);
      top.append(dropdown);
    } else {
      button.dataset.command = String(item.id);
    }
    // The titles never take the keyboard: Enter or Space after a click is the program's.
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', (e) => {
      e.stopPropagation();
      if (button.dataset.command) { chooseCommand(button.dataset.command); return; }
      if (openTop === top) closeMenus(); else openMenu(top);
    });
    // With a menu open, pointing at another title opens that one.
    button.addEventListener('mouseenter', () => { if (openTop && openTop !== top && item.items) openMenu(top); });
    menubar.append(top);
  }
}

function chooseCommand(id) {
  closeMenus();
  Module._le_command(Number(id));
}

menubar.addEventListener('click', (e) => {
  const row = e.target.closest('.item');
  if (row && !row.classList.contains('grayed')) chooseCommand(row.dataset.command);
});
// A press outside an open menu closes it, and goes no further.
document.addEventListener('mousedown', (e) => {
  if (openTop && !menubar.contains(e.target)) {
    closeMenus();
    e.stopPropagation();
    e.preventDefault();
  }
}, true);

//
// Input: the canvas's mouse and the page's keys
//
let captured = false;

function mouseKeys(e) {
  return (e.buttons & 1 ? 0x1 : 0) | (e.buttons & 2 ? 0x2 : 0) | (e.shiftKey ? 0x4 : 0) | (e.ctrlKey ? 0x8 : 0);
}
// Client coordinates: on the canvas its offset, elsewhere (while captured)
// measured from the canvas's corner.
function clientPoint(e) {
  if (e.target === canvas) return [Math.floor(e.offsetX), Math.floor(e.offsetY)];
  const r = canvas.getBoundingClientRect();
  return [Math.floor(e.clientX - r.left), Math.floor(e.clientY - r.top)];
}
function postMouse(message, e) {
  if (!window.leveledit.ready || leveledit.ended || anyDialogOpen()) return;
  const [x, y] = clientPoint(e);
  Module._le_mouse(message, mouseKeys(e), x, y);
}
function mouseMessage(type, button) {
  if (type === 'mousemove') return WM_MOUSEMOVE;
  if (button === 0) return type === 'mousedown' ? WM_LBUTTONDOWN : WM_LBUTTONUP;
  if (button === 2 && type === 'mousedown') return WM_RBUTTONDOWN;
  return 0;
}
for (const type of ['mousemove', 'mousedown', 'mouseup']) {
  canvas.addEventListener(type, (e) => {
    const message = mouseMessage(type, e.button);
    if (message) postMouse(message, e);
  });
  // While the program holds the pointer, what happens off the canvas is its too.
  document.addEventListener(type, (e) => {
    const message = mouseMessage(type, e.button);
    if (captured && e.target !== canvas && message) postMouse(message, e);
  });
}
canvas.addEventListener('contextmenu', (e) => e.preventDefault());

function virtualKey(e) {
  const k = e.key;
  if (k.length === 1) {
    const c = k.toUpperCase();
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c.charCodeAt(0);
    if (c === ' ') return 0x20;
    return 0;
  }
  const named = { Escape: 0x1B, Enter: 0x0D, Tab: 0x09, Backspace: 0x08, Delete: 0x2E, ArrowLeft: 0x25,
                  ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, Shift: 0x10, Control: 0x11, Alt: 0x12 };
  if (k in named) return named[k];
  const f = /^F([0-9]+)$/.exec(k);
  if (f && Number(f[1]) >= 1 && Number(f[1]) <= 24) return 0x6F + Number(f[1]);
  return 0;
}

// The keys of an open menu: Escape closes it, a mnemonic chooses.
function menuKey(e) {
  if (e.key === 'Escape') { closeMenus(); return; }
  const letter = e.key.length === 1 ? e.key.toUpperCase() : '';
  if (!letter) return;
  const shown = [...openTop.querySelectorAll(':scope > .dropdown > .item, :scope > .dropdown > .submenu')];
  const row = shown.find((r) => r.dataset.mnemonic === letter);
  if (row && row.classList.contains('item')) chooseCommand(row.dataset.command);
}

document.addEventListener('keydown', (e) => {
  if (!window.leveledit.ready || leveledit.ended || anyDialogOpen()) return;
  if (e.altKey && e.key.length === 1) {
    // Alt and a title's mnemonic open that menu.
    const top = [...menubar.children].find((t) => t.dataset.mnemonic === e.key.toUpperCase());
    if (top) { e.preventDefault(); openMenu(top); }
    return;
  }
  if (e.key === 'Alt') { e.preventDefault(); return; }
  if (openTop) { e.preventDefault(); menuKey(e); return; }
  const vk = virtualKey(e);
  if (!vk) return;
  // The browser's own shortcuts on the same keys (Ctrl+O, Ctrl+S...) are the program's here.
  if (e.ctrlKey || vk === 0x1B || vk === 0x20) e.preventDefault();
  Module._le_key(vk, e.repeat ? 1 : 0);
});

$('close-box').addEventListener('mousedown', (e) => e.preventDefault());
$('close-box').addEventListener('click', () => Module._le_close());

//
// Dialogs: each sets the answer the program polls for (takeAnswer).
//
function anyDialogOpen() { return !!document.querySelector('dialog[open]'); }

function answer(value, text) {
  LevelEditPage.answerText = text || '';
  LevelEditPage.answer = value;
}

function filterPatterns(filter, index) {
  const i = index > 0 && 2 * index <= filter.length ? index - 1 : 0;
  return { desc: filter[2 * i] || '', patterns: (filter[2 * i + 1] || '').split(';') };
}
// ".lvl" for "*.lvl"; nothing for "*.*".
function extensionsOf(patterns) {
  return patterns.map((p) => p.trim().replace(/^\*/, '')).filter((x) => x.startsWith('.') && x !== '.*');
}

// The recovery copies kept in the browser's storage, newest first.
function recoveryCopies() {
  const folder = LevelEditPage.storageFolder + '/.local/state/leveledit';
  let names = [];
  try { names = Module.FS.readdir(folder); } catch (e) { return []; }
  return names.filter((n) => n.startsWith('level-') && n.endsWith('.lvl'))
    .map((n) => ({ name: n, path: folder + '/' + n, time: Module.FS.stat(folder + '/' + n).mtime }))
    .sort((a, b) => b.time - a.time || (a.name < b.name ? 1 : -1)).slice(0, 10);
}

let openExtensions = [];
function showOpenDialog(title, filter, index) {
  const { desc, patterns } = filterPatterns(filter, index);
  $('open-hint').textContent = 'Choose the file, and with it the images it names.';
  openExtensions = extensionsOf(patterns);
  $('open-title').textContent = title + (desc ? ' \u2014 ' + desc : '');
  const input = $('open-file');
  input.value = '';
  input.accept = openExtensions.concat(openExtensions.length ? ['.bmp'] : []).join(',');
  const list = $('open-recovery');
  list.textContent = '';
  const copies = openExtensions.includes('.lvl') ? recoveryCopies() : [];
  for (const copy of copies) {
    const li = document.createElement('li');
    const b = document.createElement('button');
    b.dataset.path = copy.path;
    b.textContent = copy.name;
    li.append(b);
    list.append(li);
  }
  $('open-recovery-part').hidden = copies.length === 0;
  $('open-dialog').showModal();
}

// The chosen files go into the memory file system side by side; the one
// handed back is the first that fits the filter.
async function takeChosenFiles(files) {
  const folder = '/uploads';
  try {
    for (const f of files)
      Module.FS.writeFile(folder + '/' + f.name, new Uint8Array(await f.arrayBuffer()));
  } catch (e) {
    // Too large for the page's memory, or unreadable: the dialog stays, and says so.
    $('open-hint').textContent = 'The chosen files could not be read (' + e + '). Choose others, or Cancel.';
    return;
  }
  // Cancelled while the files were read: the answer was given.
  if (!$('open-dialog').open) return;
  const fits = (f) => openExtensions.length === 0 || openExtensions.some((x) => f.name.toLowerCase().endsWith(x));
  const chosen = files.find(fits) || files[0];
  $('open-dialog').close();
  answer(IDOK, folder + '/' + chosen.name);
}
$('open-file').addEventListener('change', (e) => {
  const files = [...e.target.files];
  if (files.length) takeChosenFiles(files);
});
$('open-recovery').addEventListener('click', (e) => {
  const b = e.target.closest('button');
  if (!b) return;
  $('open-dialog').close();
  answer(IDOK, b.dataset.path);
});
$('open-cancel').addEventListener('click', () => { $('open-dialog').close(); answer(IDCANCEL); });
$('open-dialog').addEventListener('cancel', (e) => { e.preventDefault(); $('open-dialog').close(); answer(IDCANCEL); });

function showSaveDialog(title) {
  $('save-title').textContent = title;
  $('save-name').value = '';
  $('save-dialog').showModal();
  $('save-name').focus();
}
$('save-form').addEventListener('submit', (e) => {
  e.preventDefault();
  const name = $('save-name').value.trim();
  if (!name) return;   // as the common dialog does with no name: nothing
  $('save-dialog').close();
  answer(IDOK, name);
});
$('save-cancel').addEventListener('click', () => { $('save-dialog').close(); answer(IDCANCEL); });
$('save-dialog').addEventListener('cancel', (e) => { e.preventDefault(); $('save-dialog').close(); answer(IDCANCEL); });

// The buttons of each message box type (MB_OK ... MB_RETRYCANCEL), by answer.
const messageButtons = { 0: [[IDOK, 'OK']], 1: [[IDOK, 'OK'], [IDCANCEL, 'Cancel']],
  3: [[IDYES, 'Yes'], [IDNO, 'No'], [IDCANCEL, 'Cancel']], 4: [[IDYES, 'Yes'], [IDNO, 'No']],
  5: [[4, 'Retry'], [IDCANCEL, 'Cancel']] };
const messageIcons = { 0x10: ['error', '\u00D7'], 0x20: ['question', '?'], 0x30: ['warning', '!'],
                       0x40: ['information', 'i'] };
let messageEscape = 0;
function showMessageBox(text, caption, type) {
  $('message-caption').textContent = caption;
  $('message-text').textContent = text;
  const [kind, sign] = messageIcons[type & 0xF0] || ['', ''];
  $('message-icon').className = kind;
  $('message-icon').textContent = sign;
  const row = $('message-buttons');
  row.textContent = '';
  const buttons = messageButtons[type & 0xF] || messageButtons[0];
  for (const [id, label] of buttons) {
    const b = document.createElement('button');
    b.dataset.answer = String(id);
    b.textContent = label;
    row.append(b);
  }
  // Escape answers Cancel, or OK when that is the only button; else nothing.
  messageEscape = buttons.some(([id]) => id === IDCANCEL) ? IDCANCEL : buttons.length === 1 ? buttons[0][0] : 0;
  $('message-dialog').showModal();
  row.firstChild.focus();
}
$('message-buttons').addEventListener('click', (e) => {
  const b = e.target.closest('button');
  if (!b) return;
  $('message-dialog').close();
  answer(Number(b.dataset.answer));
});
$('message-dialog').addEventListener('cancel', (e) => {
  e.preventDefault();
  if (!messageEscape) return;
  $('message-dialog').close();
  answer(messageEscape);
});

// A dialog box from the program's templates (its one is About): the
// controls where the template puts them; a click answers the button's id,
// Escape IDCANCEL, and only the program closes it.
let templateDefault = 0;
function showTemplateDialog(layout) {
  $('about-caption').textContent = layout.caption;
  const body = $('about-body');
  body.textContent = '';
  body.style.width = layout.width + 'px';
  body.style.height = layout.height + 'px';
  templateDefault = 0;
  for (const c of layout.controls) {
    let node;
    if (c.kind === 'button') {
      node = document.createElement('button');
      node.textContent = c.text;
      node.dataset.id = String(c.id);
      if (c.id === IDOK) node.id = 'about-ok';
      if (c.default) { templateDefault = c.id; node.style.outline = '1px solid #000'; }
    } else if (c.kind === 'group') {
      node = document.createElement('div');
      node.className = 'group';
      const title = document.createElement('span');
      title.textContent = c.text;
      node.append(title);
      c.y += 6;
      c.h -= 6;
    } else {
      node = document.createElement('div');
      node.textContent = c.text;
      node.style.textAlign = c.centred ? 'center' : 'left';
    }
    Object.assign(node.style, { left: c.x + 'px', top: c.y + 'px', width: c.w + 'px', height: c.h + 'px' });
    // A group box only frames: it lies below the controls in it, and clicks go through it.
    if (c.kind === 'group') body.prepend(node); else body.append(node);
  }
  $('about-dialog').showModal();
  const first = body.querySelector('button');
  if (first) first.focus();
}
$('about-body').addEventListener('click', (e) => {
  const b = e.target.closest('button');
  if (b) answer(Number(b.dataset.id));
});
$('about-dialog').addEventListener('cancel', (e) => { e.preventDefault(); answer(IDCANCEL); });
// Enter away from a button is the default button's.
$('about-dialog').addEventListener('keydown', (e) => {
  if (e.key === 'Enter' && !e.target.closest('button') && templateDefault) answer(templateDefault);
});

//
// What the program calls (page.js)
//
window.LevelEditPage = {
  answer: 0,
  answerText: '',
  storageFolder: '/home/web_user',
  syncing: false,

  showWindow(width, height, title, menu) {
    canvas.width = width;
    canvas.height = height;
    document.title = title;
    $('title').textContent = title;
    buildMenuBar(menu);
    $('window').hidden = false;
  },
  present(image) {
    context.putImageData(image, 0, 0);
    leveledit.frames++;
    leveledit.ready = true;
  },
  windowDestroyed() {
    closeMenus();
    $('window').hidden = true;
  },
  checkItem(id, checked) {
    for (const row of menubar.querySelectorAll('.item[data-command="' + id + '"]'))
      row.classList.toggle('checked', checked);
  },
  capture(on) { captured = on; },
  setCursor(image, x, y) {
    canvas.style.cursor = image ? 'url(' + imageUrl(image) + ') ' + x + ' ' + y + ', default' : 'default';
  },
  setIcon(image) {
    const url = imageUrl(image);
    $('page-icon').href = url;
    $('title-icon').src = url;
    $('title-icon').hidden = false;
  },
  // Called when the home folder has been written back to the browser's storage.
  stored() {
    if (restartWhenStored) location.reload();
  },
  ended() {
    leveledit.ended = true;
    $('window').hidden = true;
    $('ended').style.display = 'block';
  },
  openDialog: showOpenDialog,
  saveDialog: showSaveDialog,
  messageBox: showMessageBox,
  templateDialog: showTemplateDialog,
  closeTemplateDialog() { if ($('about-dialog').open) $('about-dialog').close(); },
  takeAnswer() {
    const value = this.answer;
    this.answer = 0;
    return value;
  },
  download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  },
};

function imageUrl(image) {
  const c = document.createElement('canvas');
  c.width = image.width;
  c.height = image.height;
  c.getContext('2d').putImageData(image, 0, 0);
  return c.toDataURL('image/png');
}

// Started again once what the program kept is stored.
let restartWhenStored = false;
$('restart').addEventListener('click', () => {
  if (LevelEditPage.syncing) restartWhenStored = true; else location.reload();
});
})();

var Module = {
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  // The program stopped where it should not: the page says so, as it does
  // when the program ends.
  onAbort: (what) => {
    document.getElementById('ended-why').textContent = 'It stopped: ' + what;
    window.LevelEditPage.ended();
  },
};
