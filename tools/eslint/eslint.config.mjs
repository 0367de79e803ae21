// The lint of the HTML page's script (network_reports/html_report.js), as
// tools/analyze.sh runs it: ESLint's recommended rules, for a classic script
// (no modules) in a browser, with cytoscape loaded before it by the page.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['**/*.js'],
    languageOptions: {
      // The script is ES5 throughout, as old browsers read it.
      ecmaVersion: 5,
      sourceType: 'script',
      globals: {
        ...globals.browser,
        cytoscape: 'readonly',
      },
    },
    linterOptions: {
      reportUnusedDisableDirectives: 'error',
    },
    rules: {
      // Beyond the recommended set: what catches real faults in a page's
      // script.
      eqeqeq: 'error',
      'no-implicit-globals': 'error',
      'no-shadow': 'error',
      'no-unused-vars': ['error', { args: 'after-used' }],
      'no-use-before-define': ['error', { functions: false }],
      strict: ['error', 'function'],
    },
  },
];
