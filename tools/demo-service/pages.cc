#include "pages.h"

#include <glib.h>

#include "handles/glib_handle.h"

namespace tidewick {
namespace {

constexpr std::string_view kHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>@TITLE@</title>
<style>
  body { font: 15px/1.45 system-ui, sans-serif; margin: 0; color: #1d2733; background: #f4f6f8; }
  header, main { max-width: 44rem; margin: 0 auto; padding: 0 1rem; }
  header { padding-top: 1rem; }
  h1 { margin: 0 0 .25rem; font-size: 1.6rem; }
  nav a { margin-right: .75rem; }
  section { background: #fff; border-radius: 8px; padding: .75rem 1rem; margin: 1rem 0; }
  #task-list { list-style: none; padding: 0; }
  #task-list li { padding: .4rem 0; border-bottom: 1px solid #e3e7eb; }
  .title { white-space: pre-line; }
  .meta { color: #66717d; font-size: .85rem; }
  .late { color: #b3261e; }
  #chat-messages { list-style: none; padding: 0; }
  #chat-messages li { white-space: pre-wrap; background: #e8f0fe; border-radius: 6px; padding: .4rem .6rem; margin: .3rem 0; }
  #chat-form { display: flex; gap: .5rem; }
  #chat-input { flex: 1; padding: .4rem; }
  .muted { color: #66717d; }
  /* Colours found nowhere else: a snapshot shows the signed-in app by its band and the chat view by its edge. */
  #app-band { height: 12px; background: #0e7c66; }
  #chat-view { border-left: 6px solid #5b3cc4; }
</style>
</head>
<body>
)html";

constexpr std::string_view kSignInBody =
    R"html(<header><h1>Tidewick demo</h1><p class="muted">A local stand-in for the assistant service.</p></header>
<main>
<section>
<h2>Sign in</h2>
<form id="signin-form" method="post" action="/signin">
  <label>Your name <input id="signin-name" name="name" autocomplete="name"></label>
  <button id="signin-button" type="submit">Sign in</button>
</form>
<p class="muted">No password: any name will do.</p>
</section>
</main>
)html";

constexpr std::string_view kAppBody = R"html(<div id="app-band"></div>
<header>
<h1>Tidewick demo</h1>
<p class="muted">Signed in as <span id="user-name">@USER@</span> · <a id="signout-link" href="/signout">Sign out</a></p>
<nav>
  <a id="tasks-link" href="#tasks">Tasks</a>
  <a id="chat-link" href="#chat">Chat</a>
  <a id="outside-link" href="http://localhost:@PORT@/outside">Another site</a>
</nav>
</header>
<main>
<section id="tasks-view">
  <h2>Your tasks</h2>
  <p id="tasks-status" class="muted">Loading…</p>
  <ul id="task-list"></ul>
</section>
<section id="chat-view" hidden>
  <h2>Chat</h2>
  <p class="muted">The demo records what you send; no assistant answers here.</p>
  <ul id="chat-messages"></ul>
  <form id="chat-form">
    <textarea id="chat-input" name="text" autocomplete="off" rows="3" placeholder="Ask the assistant…"></textarea>
    <button id="chat-send" type="submit">Send</button>
  </form>
</section>
</main>
<script>
(function () {
  'use strict';
  const tasksView = document.getElementById('tasks-view');
  const chatView = document.getElementById('chat-view');

  function route() {
    const chat = location.hash.startsWith('#chat');
    chatView.hidden = !chat;
    tasksView.hidden = chat;
    if (chat) document.getElementById('chat-input').focus();
  }
  window.addEventListener('hashchange', route);
  route();

  function addMessage(text) {
    const item = document.createElement('li');
    item.textContent = text;
    document.getElementById('chat-messages').appendChild(item);
  }

  document.getElementById('chat-form').addEventListener('submit', function (event) {
    event.preventDefault();
    const input = document.getElementById('chat-input');
    const text = input.value;
    fetch('/api/chat', {
      method: 'POST',
      credentials: 'same-origin',
      headers: {'Content-Type': 'application/json'},
      body: JSON.stringify({text: text}),
    }).catch(function () {});
    addMessage(text);
    input.value = '';
  });

  function describe(task, today) {
    const parts = [];
    if (task.date === null || task.date === undefined) {
      parts.push('no date');
    } else if (task.date < today) {
      parts.push('late since ' + task.date);
    } else if (task.date === today) {
      parts.push('due today');
    } else {
      parts.push('due ' + task.date);
    }
    if (task.priority) parts.push(task.priority);
    if (task.db) parts.push(task.db);
    return parts.join(' · ');
  }

  fetch('/api/tasks', {credentials: 'same-origin', cache: 'no-store'})
    .then(function (response) {
      if (!response.ok) throw new Error('the service answered ' + response.status);
      return response.json();
    })
    .then(function (doc) {
      const list = document.getElementById('task-list');
      const tasks = Array.isArray(doc.tasks) ? doc.tasks : [];
      for (const task of tasks) {
        const item = document.createElement('li');
        const title = document.createElement('div');
        title.className = 'title';
        title.textContent = String(task.title);
        const meta = document.createElement('div');
        meta.className = 'meta';
        if (typeof task.date === 'string' && task.date < doc.today) meta.classList.add('late');
        meta.textContent = describe(task, doc.today);
        item.append(title, meta);
        list.appendChild(item);
      }
      document.getElementById('tasks-status').textContent =
        tasks.length === 1 ? '1 task' : tasks.length + ' tasks';
    })
    .catch(function (error) {
      document.getElementById('tasks-status').textContent = 'Could not load the tasks: ' + error.message;
    });
})();
</script>
)html";

// Scripted behaviour for the end-to-end tests, chosen by ?e2e=<name> and started once the page has loaded.
constexpr std::string_view kScenarioRunner = R"html(<script>
(function () {
  'use strict';
  const scenario = new URLSearchParams(location.search).get('e2e');
  if (!scenario) return;
  const otherSite = 'http://localhost:@PORT@';

  function note(body) {
    return fetch('/api/note', {method: 'POST', credentials: 'same-origin', body: body, keepalive: true});
  }

  const scenarios = {
    signin: function () {
      const form = document.getElementById('signin-form');
      if (!form) return;
      document.getElementById('signin-name').value = 'demo';
      form.submit();
    },
    links: function () {
      setTimeout(function () { location.href = otherSite + '/outside?from=links'; }, 300);
    },
    // A button over the whole page: the test clicks it, and the click is what lets window.open through.
    popup: function () {
      const button = document.createElement('button');
      button.id = 'popup-button';
      button.textContent = 'Open the pop-up';
      button.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10;font-size:2rem';
      button.addEventListener('click', function () {
        const result = window.open(otherSite + '/popup?from=popup');
        note('popup-returned:' + String(result === null));
      });
      document.body.appendChild(button);
      note('popup-ready');
    },
    // A frame of another host that tries to open windows and to save a file, without any click.
    storm: function () {
      const frame = document.createElement('iframe');
      frame.src = otherSite + '/storm-frame';
      document.body.appendChild(frame);
    },
    // A click on the page asks for pointer lock, the location and notifications, and reports each answer.
    permissions: function () {
      const button = document.createElement('button');
      button.id = 'permissions-button';
      button.textContent = 'Ask for permissions';
      button.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10;font-size:2rem';
      document.addEventListener('pointerlockchange', function () {
        note('pointer-lock:' + (document.pointerLockElement ? 'locked' : 'released'));
      });
      document.addEventListener('pointerlockerror', function () { note('pointer-lock:refused'); });
      button.addEventListener('click', function () {
        try { button.requestPointerLock(); } catch (error) { note('pointer-lock:threw'); }
        navigator.geolocation.getCurrentPosition(
          function () { note('geolocation:granted'); },
          function (error) {
            note('geolocation:' + (error.code === error.PERMISSION_DENIED ? 'denied' : 'failed-' + error.code));
          });
        if (window.Notification) {
          Notification.requestPermission().then(function (answer) { note('notification:' + answer); });
        } else {
          note('notification:unsupported');
        }
      });
      document.body.appendChild(button);
      note('permissions-ready');
    },
    // A click on the page opens its file input; each chosen file is read by the page and sent as a request's body,
    // the two ways a page uploads what the user picked.
    upload: function () {
      const input = document.createElement('input');
      input.type = 'file';
      input.multiple = true;
      input.style.display = 'none';
      input.addEventListener('change', function () {
        Array.from(input.files).forEach(function (file) {
          file.text()
            .then(function (text) { note('upload-read:' + file.name + ':' + file.size + ':' + text); })
            .catch(function (error) { note('upload-read-failed:' + file.name + ':' + (error && error.name)); });
          fetch('/api/note', {method: 'POST', credentials: 'same-origin', body: file})
            .catch(function (error) { note('upload-sent-failed:' + file.name + ':' + (error && error.name)); });
        });
      });
      const button = document.createElement('button');
      button.textContent = 'Choose files';
      button.style.cssText = 'position:fixed;left:0;top:0;width:100vw;height:100vh;z-index:10;font-size:2rem';
      button.addEventListener('click', function () { input.click(); });
      document.body.appendChild(input);
      document.body.appendChild(button);
      note('upload-ready');
    },
    // The service's own page starts a download.
    download: function () { location.href = '/attachment?from=service'; },
    dialogs: function () {
      alert('Hello from the page');
      const c = confirm('Proceed?');
      const p = prompt('Your name?', 'def');
      note(JSON.stringify({confirm: c, prompt: p}));
    },
    // Marks the load event in the log, for the desktop benchmark's start-up time.
    onload: function () { note('onload'); },
    // Signs in without leaving this address (the form's redirect would drop the query), then reports the page's
    // visibility at load and at every change: how a test sees the window hidden and shown without an X server.
    visibility: function () {
      if (document.getElementById('signin-form')) {
        fetch('/signin', {method: 'POST', credentials: 'same-origin', body: new URLSearchParams({name: 'demo'})})
          .then(function () { location.reload(); });
        return;
      }
      const report = function () { note('visibility:' + document.visibilityState); };
      document.addEventListener('visibilitychange', report);
      report();
    },
    // A focused text field whose keys the page logs, and numbered ways of leaving the page or opening others.
    keys: function () {
      const field = document.createElement('input');
      field.id = 'e2e-field';
      document.body.prepend(field);
      field.focus();
      const params = new URLSearchParams(location.search);
      function blankLink(href) {
        const link = document.createElement('a');
        link.href = href;
        link.target = '_blank';
        document.body.appendChild(link);
        link.click();
      }
      const ways = {
        '1': function () { location.href = 'http://localhost:' + params.get('refused') + '/refused'; },
        '2': function () { location.href = 'http://localhost:1/blocked'; },
        '3': function () {
          location.href = otherSite + '/bounce?to=' + encodeURIComponent(location.origin + '/?e2e=landed');
        },
        '4': function () {
          const frame = document.createElement('iframe');
          frame.src = otherSite + '/outside?from=frame';
          document.body.appendChild(frame);
        },
        '5': function () { blankLink(otherSite + '/outside?from=blank'); },
        '6': function () { blankLink(location.origin + '/outside?from=blank-service'); },
      };
      document.addEventListener('keydown', function (event) {
        if (event.ctrlKey && event.key === 'z' && event.target === field) note('keydown:ctrl+z');
        if (event.ctrlKey && event.key === 'r') note('keydown:ctrl+r');
        if (!event.ctrlKey && !event.altKey && ways[event.key]) {
          event.preventDefault();
          note('way:' + event.key);
          ways[event.key]();
        }
      });
      note('keys-ready');
    },
    // Signs in when asked to; once signed in, "f" sends the page to an address of the service that fails.
    failing: function () {
      if (document.getElementById('signin-form')) return scenarios.signin();
      const port = new URLSearchParams(location.search).get('refused');
      document.addEventListener('keydown', function (event) {
        if (event.key === 'f') location.href = location.protocol + '//' + location.hostname + ':' + port + '/failing';
      });
      note('failing-ready');
    },
    landed: function () { note('landed'); },
    // Asks for the camera and the microphone, or only for the devices "&devices=" names (audio, video).
    media: function () {
      const devices = (new URLSearchParams(location.search).get('devices') || 'audio,video').split(',');
      const wanted = {audio: devices.indexOf('audio') >= 0, video: devices.indexOf('video') >= 0};
      Promise.resolve()
        .then(function () { return navigator.mediaDevices.getUserMedia(wanted); })
        .then(function (stream) {
          stream.getTracks().forEach(function (track) { track.stop(); });
          note('media:granted');
        })
        .catch(function (error) { note('media:denied:' + (error && error.name)); });
    },
  };

  window.addEventListener('load', function () {
    if (Object.prototype.hasOwnProperty.call(scenarios, scenario)) scenarios[scenario]();
  });
})();
</script>
</body>
</html>
)html";

std::string escaped(std::string_view text) {
  const GCharPtr markup{g_markup_escape_text(text.data(), static_cast<gssize>(text.size()))};
  return markup.get();
}

// Replaces every `placeholder` in `page`; the values are inserted as they are.
void fill(std::string& page, std::string_view placeholder, std::string_view value) {
  for (std::size_t at = page.find(placeholder); at != std::string::npos;
       at = page.find(placeholder, at + value.size())) {
    page.replace(at, placeholder.size(), value);
  }
}

std::string simplePage(std::string_view escapedTitle, std::string_view body) {
  std::string page(kHead);
  fill(page, "@TITLE@", escapedTitle);
  page += body;
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace

std::string appPage(unsigned port, const std::optional<std::string>& userName) {
  std::string page(kHead);
  fill(page, "@TITLE@", "Tidewick demo");
  // The port goes into the templates before the user's name does, so a name can never take part in a fill.
  std::string runner(kScenarioRunner);
  fill(runner, "@PORT@", std::to_string(port));
  if (userName) {
    std::string body(kAppBody);
    fill(body, "@PORT@", std::to_string(port));
    fill(body, "@USER@", escaped(userName->empty() ? "a guest" : *userName));
    page += body;
  } else {
    page += kSignInBody;
  }
  page += runner;
  return page;
}

std::string otherSitePage() {
  return simplePage("Another site", R"html(<main><section>
<h1>Another site</h1>
<p>This page lives on another host than the service. The desktop program opens such links in your web browser.</p>
</section></main>
<script>
  // Tells the tests that this page was shown, which the desktop program must not do for another site.
  window.addEventListener('load', function () {
    fetch('/api/note', {method: 'POST', body: 'outside-shown:' + location.pathname + location.search});
  });
</script>
)html");
}

std::string renderingPage() {
  return simplePage("Rendering check", R"html(<style>
  .row { display: flex; gap: 1.5rem; align-items: center; margin: 1rem 0; }
  .card { width: 8rem; height: 5rem; border-radius: 8px; background: linear-gradient(135deg, #2f6fde, #8a3ffc);
          color: #fff; display: grid; place-items: center; font-weight: 600; }
  #rotated { transform: rotate(-8deg); }
  #scaled { transform: scale(.8) skewX(10deg); }
  #perspective { transform: perspective(400px) rotateY(35deg); }
  #clip { width: 320px; height: 180px; background: #101820; }
  #long-list { height: 14rem; overflow-y: scroll; margin: 0; padding: 0 .5rem; list-style: none; background: #fff; }
  #long-list li { padding: .2rem 0; border-bottom: 1px solid #e3e7eb; }
  #long-list li:nth-child(odd) { background: #f7f9fb; }
</style>
<main>
<h1>Rendering check</h1>
<div class="row"><div class="card" id="rotated">rotate</div><div class="card" id="scaled">scale + skew</div>
<div class="card" id="perspective">3D</div></div>
<div class="row"><video id="clip" muted playsinline poster="data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='320' height='180'%3E%3Crect width='320' height='180' fill='%23203040'/%3E%3Ccircle cx='160' cy='90' r='50' fill='%23f2b33d'/%3E%3C/svg%3E"></video>
<p>A video element with a poster frame.</p></div>
<ul id="long-list"></ul>
</main>
<script>
  // A long list, scrolled part way down once the page has loaded.
  const list = document.getElementById('long-list');
  for (let i = 1; i <= 400; ++i) {
    const item = document.createElement('li');
    item.textContent = 'Item ' + i;
    list.appendChild(item);
  }
  window.addEventListener('load', function () {
    list.scrollTop = 2400;
    // As the app page's "onload" scenario does: marks the load event in the log for the desktop benchmark.
    if (new URLSearchParams(location.search).get('e2e') === 'onload') {
      fetch('/api/note', {method: 'POST', body: 'onload', keepalive: true});
    }
  });
</script>
)html");
}

std::string stormFramePage() {
  return simplePage("Another site's frame", R"html(<main><p>A frame of another host.</p></main>
<script>
  // Calls window.open in a loop, then reports how many windows it got and turns itself into an attachment.
  let opened = 0;
  let rounds = 0;
  const timer = setInterval(function () {
    for (let i = 0; i < 20; i++) {
      if (window.open('/popup?from=storm-' + rounds + '-' + i)) opened++;
    }
    if (++rounds < 10) return;
    clearInterval(timer);
    fetch('/api/note', {method: 'POST', body: 'storm-opened:' + opened})
      .finally(function () { location.href = '/attachment?from=frame'; });
  }, 50);
</script>
)html");
}

std::string joinPage(std::string_view code) {
  const std::string title = "Join " + escaped(code);
  return simplePage(title, "<main><section>\n<h1 id=\"join-title\">" + title +
                               "</h1>\n<p>You are joining with the code <code id=\"join-code\">" + escaped(code) +
                               "</code>.</p>\n</section></main>\n");
}

std::string messagePage(std::string_view title) {
  const std::string text = escaped(title);
  return simplePage(text, "<main><section><h1>" + text + "</h1></section></main>\n");
}

}  // namespace tidewick
