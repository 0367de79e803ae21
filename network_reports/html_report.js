// vek network --format html: the page's own script. It reads the result
// (the JSON of --format json, in #vek-data), draws it with cytoscape and
// writes what it drew into #vek-report, so that a headless browser can read
// it back. Every name reaches the page as text (textContent, or escaped for
// the SVG export), never as markup.
(function () {
  'use strict';

  // Colour-blind-safe colours (Okabe and Ito, then Tol's muted set) for up to
  // 15 groups; any further groups share the last, grey, wedge.
  var PALETTE = ['#E69F00', '#56B4E9', '#009E73', '#F0E442', '#0072B2', '#D55E00', '#CC79A7',
    '#332288', '#88CCEE', '#44AA99', '#117733', '#999933', '#CC6677', '#882255', '#AA4499'];
  var OTHER_COLOUR = '#BBBBBB';
  var MAX_WEDGES = 16;  // what cytoscape draws in one pie
  var LISTED = 20;      // names, links listed in a tooltip
  var LARGE = 300;      // above this many nodes the page draws for speed
  var TICK_LIMIT = 10;  // links of up to this many mutations: a tick each in the exports

  var report = { state: 'loading', errors: window.vekErrors || [] };
  var reportElement = document.getElementById('vek-report');
  // An error after the page is drawn is written into the report too.
  window.vekErrorReported = function () { writeReport(); };

  function writeReport() {
    var text = JSON.stringify(report).replace(/[<>&]/g, function (c) {
      return '\\u' + ('0000' + c.charCodeAt(0).toString(16)).slice(-4);
    });
    reportElement.textContent = text;
    reportElement.setAttribute('data-state', report.state);
  }

  function fail(message) {
    report.state = 'failed';
    report.errors.push(message);
    writeReport();
  }

  function readJson(id) {
    return JSON.parse(document.getElementById(id).textContent);
  }

  function isCountMap(value) {
    if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
    return Object.keys(value).every(function (key) {
      var count = value[key];
      return typeof count === 'number' && isFinite(count) && count >= 0;
    });
  }

  // Groups, when the data has them. vek's JSON: `groups`, a list of
  // {name, color, samples} in the legend's order, and `nodes`, one per
  // sequence in the order of `sequences`, each with `groups`, an object of
  // group name to sample count. Also read: `groups` as one such object per
  // sequence, with `group_names` for the legend's order.
  function readGroups(data) {
    if (Array.isArray(data.nodes) && data.nodes.length === data.sequences.length &&
        Array.isArray(data.groups) &&
        data.nodes.every(function (node) { return node && isCountMap(node.groups); })) {
      var listed = data.groups.filter(function (group) {
        return group && typeof group.name === 'string';
      });
      var perNode = data.nodes.map(function (node) { return node.groups; });
      return {
        names: listed.map(function (group) { return group.name; }),
        totals: listed.map(function (group) {
          return perNode.reduce(function (sum, map) { return sum + (map[group.name] || 0); }, 0);
        }),
        colours: listed.map(function (group, g) {
          return typeof group.color === 'string' && /^#[0-9A-Fa-f]{3,8}$/.test(group.color) ?
            group.color : PALETTE[g % PALETTE.length];
        }),
        perNode: perNode
      };
    }
    var groups = data.groups;
    if (!Array.isArray(groups) || groups.length !== data.sequences.length ||
        !groups.every(isCountMap)) {
      return null;
    }
    var names = [];
    var seen = Object.create(null);
    var add = function (name) {
      if (!seen[name]) { seen[name] = true; names.push(name); }
    };
    if (Array.isArray(data.group_names)) {
      data.group_names.forEach(function (name) { if (typeof name === 'string') add(name); });
    }
    groups.forEach(function (map) { Object.keys(map).forEach(add); });
    var totals = names.map(function (name) {
      return groups.reduce(function (sum, map) { return sum + (map[name] || 0); }, 0);
    });
    var colours = names.map(function (name, g) { return PALETTE[g % PALETTE.length]; });
    return { names: names, totals: totals, colours: colours, perNode: groups };
  }

  function nodeLabel(name, k) {
    return name === '' ? '#' + k : name;
  }

  function supportText(support) {
    if (typeof support !== 'number' || !isFinite(support)) return 'none';
    return support === 1 ? '1 (in every minimal tree)' : String(+support.toPrecision(4));
  }

  // The network of an inferring method (--method mjn or tcs), read as the
  // page reads the minimum spanning network: its nodes (observed or
  // inferred) as the sequences, each link's length as its distance, every
  // link in the one network drawn (support 1).
  function fromInferred(data) {
    if (!data || !data.method || data.method.name === 'msn' || !Array.isArray(data.nodes) ||
        !Array.isArray(data.links)) {
      return data;
    }
    var nodes = data.nodes;
    var inferred = nodes.filter(function (node) { return node && node.inferred; }).length;
    return {
      sequences: nodes.map(function (node) { return String(node.name); }),
      members: nodes.map(function (node) {
        return Array.isArray(node.members) && node.members.length > 0 ? node.members : [];
      }),
      inferred: nodes.map(function (node) { return !!node.inferred; }),
      links: data.links.map(function (link) {
        return { a: link.a, b: link.b, distance: link.length, support: 1 };
      }),
      nodes: nodes.map(function (node) {
        return { samples: node.samples || 0, groups: node.groups || {} };
      }),
      groups: data.groups,
      // One network: its links have lengths, no support.
      method: data.method.name,
      title: nodes.length + ' nodes (' + inferred + ' inferred), ' + data.links.length +
        ' links, total length ' + data.total_length + ', ' + data.method.name +
        (data.components > 1 ? ', ' + data.components + ' parts' : '') +
        (data.loops > 0 ? ', ' + data.loops + (data.loops === 1 ? ' loop' : ' loops') +
          ' of equal-length alternatives' : '') +
        (data.loops_resolved > 0 ? ', ' + data.loops_resolved +
          (data.loops_resolved === 1 ? ' loop' : ' loops') + ' resolved' : '')
    };
  }

  function buildElements(data, positions, groups) {
    var n = data.sequences.length;
    var memberCounts = data.sequences.map(function (name, i) {
      return data.members ? data.members[i].length : 1;
    });
    var largest = Math.max.apply(null, memberCounts.concat([1]));
    // Area by members: a single member's circle is `unit` wide, unless the
    // largest would be too wide to see the rest.
    var unit = Math.max(6, Math.min(24, 240 / Math.sqrt(largest)));
    var longest = data.links.reduce(function (m, link) { return Math.max(m, link.distance); }, 1);
    var elements = [];
    var wedges = groups ? Math.min(groups.names.length, MAX_WEDGES) : 0;
    for (var k = 1; k <= n; ++k) {
      var node = {
        group: 'nodes',
        data: {
          id: 'n' + k, k: k, label: nodeLabel(data.sequences[k - 1], k),
          members: memberCounts[k - 1], size: unit * Math.sqrt(Math.max(memberCounts[k - 1], 1))
        }
      };
      if (data.inferred && data.inferred[k - 1]) {
        node.data.inferred = 1;
        node.data.size = Math.max(4, unit / 3);
      }
      if (groups) {
        var map = groups.perNode[k - 1];
        var total = Object.keys(map).reduce(function (s, key) { return s + map[key]; }, 0);
        for (var w = 0; w < wedges; ++w) {
          var count = 0;
          if (w < MAX_WEDGES - 1 || groups.names.length <= MAX_WEDGES) {
            count = map[groups.names[w]] || 0;
          } else {
            for (var g = w; g < groups.names.length; ++g) count += map[groups.names[g]] || 0;
          }
          node.data['p' + (w + 1)] = total > 0 ? 100 * count / total : 0;
        }
      }
      if (positions) node.position = { x: positions[k - 1][0], y: positions[k - 1][1] };
      elements.push(node);
    }
    data.links.forEach(function (link, i) {
      elements.push({
        group: 'edges',
        data: {
          id: 'e' + i, index: i, source: 'n' + link.a, target: 'n' + link.b,
          distance: link.distance, support: link.support, every: link.support === 1 ? 1 : 0,
          width: 0.8 + 3.2 * link.support, length: 20 + 60 * link.distance / longest
        }
      });
    });
    return { elements: elements, wedges: wedges };
  }

  function buildStyle(wedges, large, groups) {
    var nodeStyle = {
      'width': 'data(size)', 'height': 'data(size)',
      'background-color': '#eef2f7', 'border-width': 1, 'border-color': '#3b4a5a',
      'label': 'data(label)', 'font-size': 13, 'text-valign': 'bottom', 'text-margin-y': 2,
      'color': '#1d2733', 'min-zoomed-font-size': large ? 9 : 6,
      'text-outline-color': '#ffffff', 'text-outline-width': 2, 'text-outline-opacity': 0.85
    };
    if (wedges > 0) {
      nodeStyle['pie-size'] = '100%';
      for (var w = 1; w <= wedges; ++w) {
        var colour = (w === MAX_WEDGES) ? OTHER_COLOUR : groups.colours[w - 1];
        nodeStyle['pie-' + w + '-background-color'] = colour;
        nodeStyle['pie-' + w + '-background-size'] = 'data(p' + w + ')';
      }
    }
    return [
      { selector: 'node', style: nodeStyle },
      {
        selector: 'edge',
        style: {
          'width': 'data(width)', 'line-color': '#4a6fa5', 'line-style': 'dashed',
          'curve-style': large ? 'haystack' : 'straight',
          'label': 'data(distance)', 'font-size': 10, 'color': '#6b2e1f',
          'text-background-color': '#ffffff', 'text-background-opacity': 0.8,
          'min-zoomed-font-size': 8
        }
      },
      { selector: 'edge[every = 1]', style: { 'line-color': '#222222', 'line-style': 'solid' } },
      { selector: 'node[inferred = 1]', style: {
          'background-color': '#222222', 'border-color': '#222222', 'label': '', 'pie-size': '0%'
        } },
      { selector: '.faded', style: { 'opacity': 0.15 } },
      { selector: 'edge.highlight', style: { 'line-color': '#d95f02', 'z-index': 10, 'opacity': 1 } },
      { selector: 'node.match', style: { 'border-color': '#d95f02', 'border-width': 4 } },
      { selector: 'node.focus', style: { 'border-color': '#d95f02', 'border-width': 3 } },
      { selector: '.below', style: { 'display': 'none' } }
    ];
  }

  function element(tag, text) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function svgElement(tag, attributes) {
    var e = document.createElementNS('http://www.w3.org/2000/svg', tag);
    Object.keys(attributes).forEach(function (key) { e.setAttribute(key, attributes[key]); });
    return e;
  }

  // The sizes the legend shows: 1, a round number between when there is
  // room for one, and the largest node's members.
  function referenceSizes(largest) {
    var sizes = [1];
    var round = 1;
    while (round * 10 <= largest / 2) round *= 10;
    var between = [5, 2, 1].map(function (step) { return round * step; }).filter(function (size) {
      return size * 2 <= largest && size > 1;
    });
    if (between.length > 0) sizes.push(between[0]);
    if (largest > 1) sizes.push(largest);
    return sizes;
  }

  // The legend's words: the minimum spanning network's, or an inferring
  // method's (observed and inferred nodes, link lengths).
  function legendWords(data) {
    if (data.method) {
      return {
        links: [['solid', '#222222', 'a link of the network']],
        note: 'ticks in the exports: one per mutation; the number: its length' +
          (data.method === 'tcs' ? '; a loop: alternative links of equal length' :
            '; a loop: alternative paths (median joining keeps them)'),
        nodes: 'observed: area by members; small dark: inferred (not sampled)'
      };
    }
    return {
      links: [['solid', '#222222', 'in every minimal tree'], ['dashed', '#4a6fa5', 'in some']],
      note: 'width: share of the minimal trees; the number: distance',
      nodes: 'area by members' + (data.identical_drawn ? '; identical sequences are one node' : '')
    };
  }

  // The heights of the numbers beside circles of `diameters` (ascending) on
  // a common bottom at `base`, y downwards: each level with its circle's
  // top where it can be, at least `line` above the next smaller one's.
  // Where the top number would go above `top`, circles and numbers move
  // down together: the result is {at: the heights, base: the bottom}.
  function numberHeights(diameters, base, line, top) {
    var at = [];
    var below = base + line;
    for (var i = 0; i < diameters.length; ++i) {
      at.push(Math.min(base - diameters[i], below - line));
      below = at[i];
    }
    var shift = Math.max(0, top - below);
    return { at: at.map(function (y) { return y + shift; }), base: base + shift };
  }

  // The size circles nested on a common bottom, at the view's scale, each
  // number beside its circle's top.
  function sizeLegend(svg, sizes, unit, zoom) {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    var diameters = sizes.map(function (size) { return Math.max(2, unit * Math.sqrt(size) * zoom); });
    var widest = diameters[diameters.length - 1];
    // Room for every number a line apart, however small the circles.
    var placed = numberHeights(diameters, Math.max(widest, 12 * sizes.length) + 8, 12, 6);
    var base = placed.base;
    var heights = placed.at;
    svg.setAttribute('width', widest + 60);
    svg.setAttribute('height', base + 6);
    for (var i = sizes.length - 1; i >= 0; --i) {
      var d = diameters[i];
      svg.appendChild(svgElement('circle', {
        cx: widest / 2 + 1, cy: base - d / 2, r: d / 2, fill: '#eef2f7', stroke: '#3b4a5a'
      }));
      var y = heights[i];
      svg.appendChild(svgElement('line', {
        x1: widest / 2 + 1, y1: y, x2: widest + 6, y2: y, stroke: '#888888', 'stroke-width': 0.5
      }));
      var text = svgElement('text', { x: widest + 8, y: y + 4, 'font-size': 11, fill: '#1d2733' });
      text.textContent = String(sizes[i]);
      svg.appendChild(text);
    }
  }


  function buildLegend(data, groups, unit, largest, cy) {
    var legend = document.getElementById('vek-legend');
    var words = legendWords(data);
    legend.appendChild(element('h3', 'Nodes'));
    var sizes = referenceSizes(largest);
    var sizeSvg = svgElement('svg', {});
    sizeSvg.setAttribute('class', 'sizes');
    legend.appendChild(sizeSvg);
    var redraw = function () { sizeLegend(sizeSvg, sizes, unit, cy.zoom()); };
    redraw();
    cy.on('zoom', redraw);
    legend.appendChild(element('div', words.nodes + ' (circles at the view\'s scale)'));
    if (data.inferred && data.inferred.some(function (x) { return x; })) {
      var dot = element('div');
      dot.className = 'row';
      var dotSvg = svgElement('svg', { width: 10, height: 10 });
      dotSvg.appendChild(svgElement('circle', { cx: 5, cy: 5, r: 3, fill: '#222222' }));
      dot.appendChild(dotSvg);
      dot.appendChild(element('span', 'inferred (not sampled)'));
      legend.appendChild(dot);
    }
    legend.appendChild(element('h3', 'Links'));
    words.links.forEach(function (s) {
      var line = element('div');
      line.className = 'row';
      var svg = svgElement('svg', { width: 30, height: 8 });
      svg.appendChild(svgElement('line', {
        x1: 0, y1: 4, x2: 30, y2: 4, stroke: s[1], 'stroke-width': 2,
        'stroke-dasharray': s[0] === 'dashed' ? '5,3' : 'none'
      }));
      line.appendChild(svg);
      line.appendChild(element('span', s[2]));
      legend.appendChild(line);
    });
    legend.appendChild(element('div', words.note));
    if (groups) {
      legend.appendChild(element('h3', 'Groups'));
      groups.names.forEach(function (name, g) {
        var line = element('div');
        line.className = 'row group';
        var swatch = element('span');
        swatch.className = 'swatch';
        swatch.style.background = groupColour(groups, g);
        line.appendChild(swatch);
        line.appendChild(element('span', name + ' (' + groups.totals[g] + ')'));
        legend.appendChild(line);
      });
    }
  }

  function groupColour(groups, g) {
    return g >= MAX_WEDGES - 1 && groups.names.length > MAX_WEDGES ? OTHER_COLOUR : groups.colours[g];
  }

  function tooltipText(data, groups, target) {
    var lines = [];
    if (target.isNode()) {
      var k = target.data('k');
      var members = data.members ? data.members[k - 1] : [data.sequences[k - 1]];
      lines.push(nodeLabel(data.sequences[k - 1], k) + '  (#' + k + ')');
      if (data.inferred && data.inferred[k - 1]) {
        lines.push('inferred: a sequence not sampled (' +
          (data.method === 'tcs' ? 'an intermediate' : 'a median vector') + ')');
      } else {
        lines.push(members.length + (members.length === 1 ? ' member' : ' members') +
          (members.length > 1 ? ': ' + members.slice(0, LISTED).join(', ') +
            (members.length > LISTED ? ', and ' + (members.length - LISTED) + ' more' : '') : ''));
      }
      if (groups) {
        var map = groups.perNode[k - 1];
        lines.push('groups: ' + groups.names.filter(function (g) { return map[g] > 0; })
          .map(function (g) { return g + ' ' + map[g]; }).join(', '));
      }
      var edges = target.connectedEdges();
      lines.push(edges.length + (edges.length === 1 ? ' link' : ' links') + ':');
      edges.slice(0, LISTED).forEach(function (edge) {
        var other = edge.source().same(target) ? edge.target() : edge.source();
        lines.push('  ' + other.data('label') + linkText(data, data.links[edge.data('index')]));
      });
      if (edges.length > LISTED) lines.push('  and ' + (edges.length - LISTED) + ' more');
    } else {
      var link = data.links[target.data('index')];
      lines.push(target.source().data('label') + ' - ' + target.target().data('label'));
      if (data.method) {
        lines.push('length ' + link.distance + (link.distance === 1 ? ' mutation' : ' mutations'));
      } else {
        lines.push('distance ' + link.distance);
        lines.push('support ' + supportText(link.support) +
          (link.support_error > 0 ? ' \u00b1 ' + (+link.support_error.toPrecision(1)) +
            ' (estimated: its standard error)' : ''));
        lines.push('minimal trees holding it: ' + treesText(link));
        if (link.pairs > 1) lines.push('pairs of sequences it joins: ' + link.pairs);
      }
      if (link.mutations && link.mutations.length > 0) {
        var shown = link.mutations.slice(0, 12).join(', ');
        lines.push('mutations: ' + shown +
          (link.mutations.length > 12 ? ' and ' + (link.mutations.length - 12) + ' more' : ''));
      }
    }
    return lines.join('\n');
  }

  // A link as a node's tooltip lists it.
  function linkText(data, link) {
    return data.method ? ': length ' + link.distance :
      ': distance ' + link.distance + ', support ' + supportText(link.support);
  }

  // The minimal trees that hold a link: its count, or its power of ten.
  function treesText(link) {
    if (typeof link.trees === 'string' || typeof link.trees === 'number') return String(link.trees);
    return typeof link.trees_log10 === 'number' && isFinite(link.trees_log10) ?
      'about 10^' + (+link.trees_log10.toPrecision(6)) : 'not counted';
  }

  // The SVG of what the view shows, from the nodes' and links' positions.
  function xmlText(text) {
    return String(text)
      // eslint-disable-next-line no-control-regex -- the characters XML 1.0 cannot hold
      .replace(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g, '\uFFFD')
      .replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(^|[^\uD800-\uDBFF])[\uDC00-\uDFFF]/g, '$1\uFFFD')
      .replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
      .replace(/"/g, '&quot;').replace(/'/g, '&apos;');
  }

  function number(value) {
    return String(Math.round(value * 100) / 100);
  }

  function wedgePath(cx, cy, r, from, to) {
    if (to - from >= 0.99999) {
      return 'M' + number(cx - r) + ' ' + number(cy) + 'a' + number(r) + ' ' + number(r) +
        ' 0 1 0 ' + number(2 * r) + ' 0a' + number(r) + ' ' + number(r) + ' 0 1 0 ' +
        number(-2 * r) + ' 0Z';
    }
    var a0 = 2 * Math.PI * from - Math.PI / 2;
    var a1 = 2 * Math.PI * to - Math.PI / 2;
    return 'M' + number(cx) + ' ' + number(cy) +
      'L' + number(cx + r * Math.cos(a0)) + ' ' + number(cy + r * Math.sin(a0)) +
      'A' + number(r) + ' ' + number(r) + ' 0 ' + (to - from > 0.5 ? 1 : 0) + ' 1 ' +
      number(cx + r * Math.cos(a1)) + ' ' + number(cy + r * Math.sin(a1)) + 'Z';
  }

  // Ticks across the line from s to t, one per mutation, evenly along it;
  // none when they would stand closer than `spacing`.
  function tickLines(s, t, count, reach, spacing) {
    var dx = t.x - s.x;
    var dy = t.y - s.y;
    var length = Math.sqrt(dx * dx + dy * dy);
    if (count <= 0 || count > TICK_LIMIT || !(length > 0) || length / (count + 1) < spacing) return [];
    var nx = -dy / length;
    var ny = dx / length;
    var ticks = [];
    for (var k = 1; k <= count; ++k) {
      var x = s.x + dx * k / (count + 1);
      var y = s.y + dy * k / (count + 1);
      ticks.push([x - nx * reach, y - ny * reach, x + nx * reach, y + ny * reach]);
    }
    return ticks;
  }

  // The SVG of the whole network, cropped to it, with its ticks (or each
  // link's number) and its legend on the right: what SVG and PNG save.
  function networkSvg(cy, wedges, groups, data, unit, largest) {
    var box = cy.elements(':visible').boundingBox({ includeLabels: true });
    if (!isFinite(box.x1) || !isFinite(box.w)) box = { x1: 0, y1: 0, w: 1, h: 1 };
    var words = legendWords(data);
    var sizes = referenceSizes(largest);
    var widest = unit * Math.sqrt(sizes[sizes.length - 1]);
    var pad = 20;
    var legendX = box.x1 + box.w + pad * 2;
    var legendWidth = Math.max(widest + 60, 230);
    var x1 = box.x1 - pad;
    var y1 = box.y1 - pad;
    var body = [];
    var ticks = 0;
    cy.edges().filter(function (e) { return e.visible(); }).forEach(function (edge) {
      var s = edge.source().position();
      var t = edge.target().position();
      var colour = edge.data('every') ? '#222222' : '#4a6fa5';
      var width = edge.data('width');
      body.push('<line class="link" x1="' + number(s.x) + '" y1="' + number(s.y) + '" x2="' + number(t.x) +
        '" y2="' + number(t.y) + '" stroke="' + colour + '" stroke-width="' + number(width) + '"' +
        (edge.data('every') ? '' : ' stroke-dasharray="5,3"') + '/>\n');
      var across = tickLines(s, t, edge.data('distance'), 4 + width / 2, width + 2.5);
      across.forEach(function (tick) {
        body.push('<line class="tick" x1="' + number(tick[0]) + '" y1="' + number(tick[1]) +
          '" x2="' + number(tick[2]) + '" y2="' + number(tick[3]) + '" stroke="' + colour +
          '" stroke-width="' + number(Math.max(1, width * 0.75)) + '"/>\n');
      });
      ticks += across.length;
      if (across.length === 0) {
        body.push('<text x="' + number((s.x + t.x) / 2) + '" y="' + number((s.y + t.y) / 2 - 2) +
          '" font-size="8" fill="#6b2e1f" text-anchor="middle">' + edge.data('distance') + '</text>\n');
      }
    });
    cy.nodes().filter(function (n) { return n.visible(); }).forEach(function (node) {
      var p = node.position();
      var r = node.data('size') / 2;
      body.push('<g class="node">');
      if (node.data('inferred')) {
        body.push('<circle cx="' + number(p.x) + '" cy="' + number(p.y) + '" r="' + number(r) +
          '" fill="#222222"/></g>\n');
        return;
      }
      if (wedges > 0) {
        var from = 0;
        for (var w = 1; w <= wedges; ++w) {
          var share = (node.data('p' + w) || 0) / 100;
          if (share > 0) {
            var colour = w === MAX_WEDGES ? OTHER_COLOUR : groups.colours[w - 1];
            body.push('<path d="' + wedgePath(p.x, p.y, r, from, from + share) + '" fill="' + colour + '"/>');
          }
          from += share;
        }
        body.push('<circle cx="' + number(p.x) + '" cy="' + number(p.y) + '" r="' + number(r) +
          '" fill="none" stroke="#3b4a5a"/>');
      } else {
        body.push('<circle cx="' + number(p.x) + '" cy="' + number(p.y) + '" r="' + number(r) +
          '" fill="#eef2f7" stroke="#3b4a5a"/>');
      }
      body.push('<text x="' + number(p.x) + '" y="' + number(p.y + r + 11) +
        '" font-size="10" text-anchor="middle" fill="#1d2733">' + xmlText(node.data('label')) + '</text></g>\n');
    });
    // The legend: groups, nodes (sizes at the network's scale), links.
    var y = y1 + 14;
    var legend = [];
    var heading = function (text) {
      legend.push('<text class="legend" x="' + number(legendX) + '" y="' + number(y) +
        '" font-size="11" font-weight="bold" fill="#1d2733">' + xmlText(text) + '</text>\n');
      y += 16;
    };
    var line = function (text, x) {
      legend.push('<text class="legend" x="' + number(x) + '" y="' + number(y + 4) +
        '" font-size="10" fill="#1d2733">' + xmlText(text) + '</text>\n');
      y += 15;
    };
    if (groups) {
      heading('Groups');
      groups.names.forEach(function (name, g) {
        legend.push('<circle cx="' + number(legendX + 5) + '" cy="' + number(y) + '" r="5" fill="' +
          groupColour(groups, g) + '"/>');
        line(name + ' (' + groups.totals[g] + ')', legendX + 16);
      });
      y += 6;
    }
    heading('Nodes');
    var placed = numberHeights(sizes.map(function (size) { return unit * Math.sqrt(size); }),
      y + Math.max(widest, 11 * sizes.length), 11, y);
    var bottom = placed.base;
    var heights = placed.at;
    for (var i = sizes.length - 1; i >= 0; --i) {
      var d = unit * Math.sqrt(sizes[i]);
      legend.push('<circle cx="' + number(legendX + widest / 2) + '" cy="' + number(bottom - d / 2) +
        '" r="' + number(d / 2) + '" fill="#eef2f7" stroke="#3b4a5a"/>\n');
      var at = heights[i];
      legend.push('<line x1="' + number(legendX + widest / 2) + '" y1="' + number(at) + '" x2="' +
        number(legendX + widest + 6) + '" y2="' + number(at) + '" stroke="#888888" stroke-width="0.5"/>');
      legend.push('<text class="legend" x="' + number(legendX + widest + 8) + '" y="' + number(at + 4) +
        '" font-size="10" fill="#1d2733">' + sizes[i] + '</text>\n');
    }
    y = bottom + 14;
    line(words.nodes, legendX);
    if (data.inferred && data.inferred.some(function (x) { return x; })) {
      legend.push('<circle cx="' + number(legendX + 5) + '" cy="' + number(y) + '" r="3" fill="#222222"/>');
      line('inferred (not sampled)', legendX + 16);
    }
    y += 6;
    heading('Links');
    words.links.forEach(function (s) {
      legend.push('<line x1="' + number(legendX) + '" y1="' + number(y) + '" x2="' + number(legendX + 24) +
        '" y2="' + number(y) + '" stroke="' + s[1] + '" stroke-width="2"' +
        (s[0] === 'dashed' ? ' stroke-dasharray="5,3"' : '') + '/>');
      line(s[2], legendX + 30);
    });
    legend.push('<line x1="' + number(legendX) + '" y1="' + number(y) + '" x2="' + number(legendX + 24) +
      '" y2="' + number(y) + '" stroke="#222222" stroke-width="1.5"/>');
    [6, 12, 18].forEach(function (tick) {
      legend.push('<line class="tick" x1="' + number(legendX + tick) + '" y1="' + number(y - 4) + '" x2="' +
        number(legendX + tick) + '" y2="' + number(y + 4) + '" stroke="#222222" stroke-width="1.2"/>');
    });
    line('3 mutations: a tick each (up to ' + TICK_LIMIT + '), else the number', legendX + 30);
    var width = legendX + legendWidth - x1;
    var height = Math.max(box.y1 + box.h + pad, y + pad) - y1;
    var parts = ['<?xml version="1.0" encoding="UTF-8"?>\n',
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="' + [x1, y1, width, height].map(number).join(' ') +
      '" width="' + number(width) + '" height="' + number(height) + '" font-family="Helvetica, Arial, sans-serif">\n',
      '<rect x="' + number(x1) + '" y="' + number(y1) + '" width="' + number(width) +
      '" height="' + number(height) + '" fill="#ffffff"/>\n'];
    var svg = parts.concat(body, ['<g class="legend-block">\n'], legend, ['</g>\n</svg>\n']).join('');
    return { text: svg, ticks: ticks, width: width, height: height };
  }

  // The SVG drawn onto a canvas, as PNG, at `scale`; `done` gets the blob.
  function svgToPng(exported, scale, done) {
    var image = new Image();
    var url = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(exported.text);
    image.onload = function () {
      var canvas = document.createElement('canvas');
      canvas.width = Math.max(1, Math.round(exported.width * scale));
      canvas.height = Math.max(1, Math.round(exported.height * scale));
      var context = canvas.getContext('2d');
      context.fillStyle = '#ffffff';
      context.fillRect(0, 0, canvas.width, canvas.height);
      context.drawImage(image, 0, 0, canvas.width, canvas.height);
      canvas.toBlob(done, 'image/png');
    };
    image.onerror = function () { done(null); };
    image.src = url;
  }

  // Equal-angle layout of a breadth-first tree of the links from the first
  // node of each component: each subtree gets a wedge by its number of leaves,
  // each link its length. Links outside the tree are drawn where they fall.
  function radialPositions(cy) {
    var place = Object.create(null);
    var offsetX = 0;
    cy.nodes().forEach(function (root) {
      if (place[root.id()]) return;
      var order = [root];
      var parent = Object.create(null);
      var children = Object.create(null);
      parent[root.id()] = null;
      for (var i = 0; i < order.length; ++i) {
        var node = order[i];
        children[node.id()] = [];
        node.connectedEdges().forEach(function (edge) {
          var other = edge.source().same(node) ? edge.target() : edge.source();
          if (parent[other.id()] !== undefined) return;
          parent[other.id()] = { node: node, length: edge.data('length') };
          children[node.id()].push(other);
          order.push(other);
        });
      }
      var leaves = Object.create(null);
      for (var j = order.length - 1; j >= 0; --j) {
        var id = order[j].id();
        leaves[id] = children[id].length === 0 ? 1 :
          children[id].reduce(function (sum, child) { return sum + leaves[child.id()]; }, 0);
      }
      var extent = 0;
      var wedge = Object.create(null);
      place[root.id()] = { x: 0, y: 0 };
      wedge[root.id()] = [0, 2 * Math.PI];
      order.forEach(function (placed) {
        var placedId = placed.id();
        var from = wedge[placedId][0];
        var span = wedge[placedId][1] - wedge[placedId][0];
        children[placedId].forEach(function (child) {
          var share = span * leaves[child.id()] / leaves[placedId];
          var angle = from + share / 2;
          var length = parent[child.id()].length;
          var p = {
            x: place[placedId].x + length * Math.cos(angle),
            y: place[placedId].y + length * Math.sin(angle)
          };
          place[child.id()] = p;
          extent = Math.max(extent, Math.abs(p.x), Math.abs(p.y));
          wedge[child.id()] = [from, from + share];
          from += share;
        });
      });
      order.forEach(function (placed) {
        place[placed.id()].x += offsetX + extent;
      });
      offsetX += 2 * extent + 100;
    });
    return function (node) { return place[node.id()]; };
  }

  function download(name, blob) {
    var link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 1000);
  }

  function start() {
    var data = fromInferred(readJson('vek-data'));
    var positions = readJson('vek-positions');
    if (!data || !Array.isArray(data.sequences) || !Array.isArray(data.links)) {
      fail('the data holds no sequences and links');
      return;
    }
    if (!Array.isArray(positions) || positions.length !== data.sequences.length) positions = null;
    var groups = readGroups(data);
    var n = data.sequences.length;
    var large = n > LARGE;
    var built = buildElements(data, positions, groups);
    var memberCounts = built.elements.slice(0, n).map(function (e) { return e.data.members; });
    var largest = Math.max.apply(null, memberCounts.concat([1]));
    var unit = n > 0 ? built.elements[0].data.size / Math.sqrt(Math.max(memberCounts[0], 1)) : 24;

    document.getElementById('vek-title').textContent = data.title ||
      (data.identical_drawn ? data.sequence_count + ' sequences as ' + n + ' nodes, ' :
        n + ' sequences, ') + data.links.length + ' links, minimal sum ' + data.minimal_sum + ', ' +
      data.tree_count_text + (data.tree_count_text === '1' ? ' minimal tree' : ' minimal trees');

    var cy = cytoscape({
      container: document.getElementById('vek-graph'),
      elements: built.elements,
      style: buildStyle(built.wedges, large, groups),
      layout: { name: 'preset' },
      minZoom: 0.02,
      maxZoom: 20,
      wheelSensitivity: 0.3,
      textureOnViewport: large,
      hideEdgesOnViewport: n > 1000,
      pixelRatio: large ? 1 : 'auto'
    });
    window.vekGraph = cy;
    // The canvas follows its container, whatever changes the container's size.
    if (typeof ResizeObserver === 'function') {
      new ResizeObserver(function () { cy.resize(); }).observe(document.getElementById('vek-graph'));
    }
    buildLegend(data, groups, unit, largest, cy);

    var tooltip = document.getElementById('vek-tooltip');
    function showTooltip(target, at) {
      tooltip.textContent = tooltipText(data, groups, target);
      tooltip.hidden = false;
      var graph = document.getElementById('vek-graph');
      tooltip.style.left = Math.max(0, Math.min(at.x + 14, graph.clientWidth - 200)) + 'px';
      tooltip.style.top = (at.y + graph.offsetTop + 14) + 'px';
    }
    cy.on('mouseover', 'node, edge', function (event) {
      var target = event.target;
      var at = event.renderedPosition ||
        (target.isNode() ? target.renderedPosition() : target.renderedMidpoint());
      showTooltip(target, at);
    });
    cy.on('mouseout', 'node, edge', function () { tooltip.hidden = true; });

    function clearFocus() {
      cy.batch(function () {
        cy.elements().removeClass('faded highlight focus');
      });
    }
    function focusNode(node) {
      cy.batch(function () {
        cy.elements().removeClass('highlight focus').addClass('faded');
        node.closedNeighborhood().removeClass('faded');
        node.connectedEdges().addClass('highlight');
        node.addClass('focus');
      });
    }
    cy.on('tap', 'node', function (event) { focusNode(event.target); });
    cy.on('tap', function (event) { if (event.target === cy) clearFocus(); });

    var searchBox = document.getElementById('vek-search');
    var searchResult = document.getElementById('vek-search-result');
    function search(query) {
      var wanted = query.trim().toLowerCase();
      cy.nodes().removeClass('match');
      clearFocus();
      if (wanted === '') {
        searchResult.textContent = '';
        report.search = null;
        return;
      }
      var names = function (node) {
        var k = node.data('k');
        return data.members ? data.members[k - 1] : [data.sequences[k - 1]];
      };
      var exact = cy.nodes().filter(function (node) {
        return names(node).some(function (name) { return name.toLowerCase() === wanted; });
      });
      var found = exact.nonempty() ? exact : cy.nodes().filter(function (node) {
        return names(node).some(function (name) { return name.toLowerCase().indexOf(wanted) >= 0; });
      });
      found.addClass('match');
      tooltip.hidden = true;
      if (found.length === 1) focusNode(found[0]);
      cy.resize();
      if (found.nonempty()) cy.fit(found, 80);
      if (cy.zoom() > 2) { cy.zoom(2); cy.center(found); }
      searchResult.textContent = found.length === 0 ? 'none found' :
        found.length + ' found' + (found.length === 1 ? ': ' + found[0].data('label') : '');
      report.search = {
        query: query, matches: found.length,
        nodes: found.map(function (node) { return node.data('k'); }).slice(0, LISTED),
        first: found.nonempty() ? found[0].data('label') : null
      };
      if (found.length === 1) {
        // What hovering the one node found shows, beside it.
        showTooltip(found[0], found[0].renderedPosition());
        report.search.tooltip = tooltip.textContent;
      }
      writeReport();
    }
    searchBox.addEventListener('input', function () { search(searchBox.value); });

    var slider = document.getElementById('vek-support');
    var sliderValue = document.getElementById('vek-support-value');
    function hideBelow(threshold) {
      cy.batch(function () {
        cy.edges().forEach(function (edge) {
          if (edge.data('support') < threshold) edge.addClass('below'); else edge.removeClass('below');
        });
      });
      sliderValue.textContent = String(threshold);
      report.support = threshold;
      report.shownLinks = cy.edges().filter(function (e) { return !e.hasClass('below'); }).length;
      writeReport();
    }
    slider.addEventListener('input', function () { hideBelow(parseFloat(slider.value)); });
    if (data.method) {
      // One network: no support to filter by.
      slider.parentNode.hidden = true;
      sliderValue.hidden = true;
    }

    function applyFragment() {
      var fragment = window.location.hash.replace(/^#/, '');
      fragment.split('&').forEach(function (field) {
        var equals = field.indexOf('=');
        if (equals < 0) return;
        var key = field.slice(0, equals);
        var value = decodeURIComponent(field.slice(equals + 1).replace(/\+/g, ' '));
        if (key === 'search') { searchBox.value = value; search(value); }
        if (key === 'support') { slider.value = value; hideBelow(parseFloat(slider.value)); }
        if (key === 'frames') measureFrames(Math.min(1000, parseInt(value, 10) || 0));
        if (key === 'hover') hoverEverything();
        if (key === 'export') exportPng();
      });
    }

    // For the tests: every node and link hovered and every node clicked as
    // a person would, each tooltip kept when it has text.
    function hoverEverything() {
      var shown = 0;
      var empty = [];
      var texts = {};
      cy.elements().forEach(function (target) {
        target.emit('mouseover');
        if (!tooltip.hidden && tooltip.textContent.length > 0) ++shown; else empty.push(target.id());
        // One tooltip of each kind: a node, an inferred node, a link.
        var kind = target.isEdge() ? 'link' : (target.data('inferred') ? 'inferred' : 'node');
        if (!texts[kind]) texts[kind] = tooltip.textContent;
        target.emit('mouseout');
        if (target.isNode()) target.emit('tap');
      });
      cy.emit('tap');
      report.hover = { elements: cy.elements().length, tooltips: shown, empty: empty.slice(0, LISTED),
        texts: texts };
      writeReport();
    }

    // For the tests: what the PNG button saves, its size and its bytes.
    function exportPng() {
      var exported = exportSvg();
      svgToPng(exported, 2, function (blob) {
        report.exportPng = blob ? { bytes: blob.size, type: blob.type,
          width: Math.round(exported.width * 2), height: Math.round(exported.height * 2) } : null;
        writeReport();
      });
    }

    // For bench/page_run.sh: the time to draw the whole view once, after
    // each of `count` small pans and zooms, in milliseconds.
    function measureFrames(count) {
      var renderer = cy.renderer();
      if (count <= 0 || !renderer || typeof renderer.renderTo !== 'function') return;
      var canvas = document.createElement('canvas');
      canvas.width = cy.width();
      canvas.height = cy.height();
      var context = canvas.getContext('2d');
      var draw = function () {
        context.clearRect(0, 0, canvas.width, canvas.height);
        renderer.renderTo(context, cy.zoom(), cy.pan(), 1);
      };
      var begin = performance.now();
      draw();
      var first = performance.now() - begin;
      begin = performance.now();
      for (var i = 0; i < count; ++i) {
        cy.panBy({ x: i % 2 ? 7 : -5, y: 3 });
        cy.zoom({ level: cy.zoom() * (i % 2 ? 1.02 : 0.99), renderedPosition: { x: 200, y: 200 } });
        draw();
      }
      report.frames = {
        count: count, firstMs: +first.toFixed(1),
        meanMs: +((performance.now() - begin) / count).toFixed(2)
      };
      writeReport();
    }

    // The whole network in the view, clear of the legend on the right.
    function fitView() {
      cy.resize();
      var legend = document.getElementById('vek-legend');
      var room = cy.width() - legend.offsetWidth - 20;
      if (room < cy.width() / 2) room = cy.width();
      var box = cy.elements().boundingBox();
      var padding = 30;
      var zoom = Math.min((room - 2 * padding) / Math.max(box.w, 1),
        (cy.height() - 2 * padding) / Math.max(box.h, 1), 2);
      zoom = Math.max(zoom, cy.minZoom());
      cy.viewport({
        zoom: zoom,
        pan: { x: room / 2 - zoom * (box.x1 + box.w / 2), y: cy.height() / 2 - zoom * (box.y1 + box.h / 2) }
      });
    }
    document.getElementById('vek-fit').addEventListener('click', fitView);
    function exportSvg() { return networkSvg(cy, built.wedges, groups, data, unit, largest); }
    document.getElementById('vek-export-svg').addEventListener('click', function () {
      download('vek-network.svg', new Blob([exportSvg().text], { type: 'image/svg+xml' }));
    });
    document.getElementById('vek-export-png').addEventListener('click', function () {
      svgToPng(exportSvg(), 2, function (blob) {
        if (blob) download('vek-network.png', blob);
      });
    });

    function finish() {
      fitView();
      var width = cy.width();
      var height = cy.height();
      var inView = function (node) {
        var p = node.renderedPosition();
        return node.visible() && isFinite(p.x) && isFinite(p.y) &&
          p.x >= -1 && p.y >= -1 && p.x <= width + 1 && p.y <= height + 1;
      };
      report.nodes = cy.nodes().length;
      report.links = cy.edges().length;
      report.drawnNodes = cy.nodes().filter(inView).length;
      report.drawnLinks = cy.edges().filter(function (edge) {
        return edge.visible() && inView(edge.source()) && inView(edge.target());
      }).length;
      report.shownLinks = report.links;
      report.layout = positions ? 'positions' : (report.layoutName || 'cose');
      delete report.layoutName;
      report.groups = groups ? groups.names : [];
      if (groups && n <= 2000) {
        // The wedges as cytoscape holds them, in members per group.
        report.pies = cy.nodes().map(function (node) {
          var shares = [];
          for (var w = 1; w <= built.wedges; ++w) {
            shares.push(parseFloat(node.style('pie-' + w + '-background-size')) * node.data('members') / 100);
          }
          return shares;
        });
      }
      if (n <= 2000) {
        var exported = exportSvg();
        var svg = new DOMParser().parseFromString(exported.text, 'image/svg+xml');
        report.svg = {
          wellFormed: svg.getElementsByTagName('parsererror').length === 0,
          nodes: svg.getElementsByClassName('node').length,
          lines: svg.getElementsByTagName('line').length,
          links: svg.getElementsByClassName('link').length,
          ticks: exported.ticks,
          legend: svg.getElementsByClassName('legend').length,
          width: Math.round(exported.width),
          height: Math.round(exported.height)
        };
      }
      if (!large) {
        // What the PNG export saves: the view as the browser draws it.
        var png = cy.png({ output: 'base64uri', full: false, bg: '#ffffff' });
        report.png = { bytes: Math.floor((png.length - png.indexOf(',') - 1) * 3 / 4),
          type: png.slice(0, png.indexOf(';')) };
      }
      report.legendGroups = document.querySelectorAll('#vek-legend .group').length;
      report.legend = document.getElementById('vek-legend').textContent;
      report.method = data.method || 'msn';
      report.title = document.getElementById('vek-title').textContent;
      report.slider = !document.getElementById('vek-support').parentNode.hidden;
      report.readyMs = Math.round(performance.now());
      report.state = 'ready';
      writeReport();
      applyFragment();
      window.addEventListener('hashchange', applyFragment);
    }

    if (positions || n === 0) {
      finish();
    } else if (large) {
      // cose takes seconds at a thousand nodes: an equal-angle tree
      // layout instead, in a few milliseconds.
      report.layoutName = 'radial';
      cy.nodes().positions(radialPositions(cy));
      finish();
    } else {
      // From places on a circle, so that the same data gives the same
      // picture.
      cy.nodes().positions(function (node) {
        var angle = 2 * Math.PI * node.data('k') / n;
        return { x: 10 * n * Math.cos(angle), y: 10 * n * Math.sin(angle) };
      });
      var layout = cy.layout({
        name: 'cose', animate: false, randomize: false, fit: false,
        idealEdgeLength: function (edge) { return edge.data('length'); },
        nodeRepulsion: function () { return 60000; }, nodeOverlap: 20, gravity: 0.5,
        numIter: large ? 400 : 1000
      });
      layout.one('layoutstop', finish);
      layout.run();
    }
  }

  try {
    start();
  } catch (error) {
    fail(String(error && error.stack ? error.stack : error));
  }
})();
